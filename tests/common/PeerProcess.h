#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

// A Node.js test peer of tests/peers/: started with its arguments, it prints one line
// "READY {ports}" once it listens, and ends when its standard input closes, so that it never
// outlives the test process that started it, even one that crashed.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();

    // Starts node with the script and waits for the READY line.
    bool start(const QString& script, const QStringList& arguments, int timeoutMs = 20000);
    // Closes its standard input and waits for it to end (then terminates it).
    void stop();
    // Ends it at once, as a crash would: no goodbye to anyone.
    void kill();
    bool isRunning() const;

    QJsonObject ports() const { return m_ports; }
    quint16 port(const char* name) const;
    QString errorText() const { return m_error; }

    // One request of a control interface: plain HTTP with JSON in and out, on loopback. Blocks
    // briefly without running the event loop; an undefined value when it fails.
    static QJsonValue control(quint16 port, const QByteArray& verb, const QByteArray& path,
                              const QJsonValue& body = QJsonValue());

    // "node", or $TESSARY_NODE.
    static QString nodeProgram();

private:
    QProcess m_process;
    QJsonObject m_ports;
    QString m_error;
};
