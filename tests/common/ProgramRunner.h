#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the program itself (TESSARY_PROGRAM) in a world of its own below a folder: data root,
// XDG folders and home. Several runners on one folder share that world, as two starts on one
// machine do. The program writes its test markers (TESSARY_TEST_MARKERS=1) unless told otherwise.
class ProgramRunner
{
public:
    explicit ProgramRunner(const QString& worldFolder);
    ~ProgramRunner();

    static QString programPath();

    QString dataFolder() const;
    QString privateFolder() const;
    QProcessEnvironment environment() const;
    void setEnvironmentValue(const QString& name, const QString& value);
    void removeEnvironmentValue(const QString& name);
    // Runs the program as another user (through setpriv; the test process must be root). The
    // world must be that user's: see giveWorldTo.
    void setUser(uint uid) { m_uid = int(uid); }
    // Hands the world folder and everything in it to the user, and lets that user pass through
    // the folders above it.
    void giveWorldTo(uint uid) const;

    bool start(const QStringList& arguments = {});
    // Waits until the output holds marker (stdout and stderr merged).
    bool waitForOutput(const QByteArray& marker, int timeoutMs = 30000);
    // Waits until the program has loaded its root screen.
    bool waitUntilRunning(int timeoutMs = 30000);
    bool waitForFinished(int timeoutMs = 30000);
    void sendSignal(int signal);
    bool isRunning() const;
    qint64 pid() const;

    QByteArray output();
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;

private:
    QString m_world;
    int m_uid = -1;
    QProcess m_process;
    QByteArray m_output;
};
