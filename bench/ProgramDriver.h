#pragma once

// The driver's side of a whole-program benchmark: the program started as a child process of the
// benchmark (ProgramUnderBench), its output gathered as it comes, the boards it has shown, and
// its commands and their answers. With TESSARY_BENCH_PROGRAM_OUTPUT set, the program's whole
// output is written to that file when it ends.

#include <QByteArray>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

class CloudStandIn;
class ProgramRunner;

class ProgramDriver
{
public:
    struct Stalls
    {
        double longestMs = -1;
        int over16 = -1;
        int over50 = -1;
    };

    ~ProgramDriver();

    // The environment of the program as the child: the runner's (its data folder, home and the
    // tests' markers) with the child's switch, software rendering allowed and, as root, the web
    // engine's sandbox off.
    static QProcessEnvironment childEnvironment(const ProgramRunner& runner);
    // Starts this benchmark's own program again as the child, in the environment given.
    bool start(const QProcessEnvironment& environment);
    void stop();
    QByteArray& output();
    bool running() const;

    // Every "boardShown <uuid> <shapes>" line so far.
    QVector<QPair<QString, int>> shownBoards();
    bool waitForShown(int count, int timeoutMs);

    // Writes the command and waits for the answer: the rest of the first line after the command
    // that begins with answer; a null array when none came in time.
    QByteArray ask(const QByteArray& command, const QByteArray& answer, int timeoutMs = 10000);
    // The rest of the first line that begins with prefix in the output from the given offset on,
    // once it is there; a null array when none came in time.
    QByteArray waitForLine(const QByteArray& prefix, int from, int timeoutMs = 10000);
    // The stalls since the last report (or since the window was shown), counted again from now.
    Stalls stalls();
    // The centre of the item on the screen ("where"); a null point when it is not shown.
    QPoint where(const QByteArray& itemPath);

    // "<workspace> <board>" of the board the program asked the service for last.
    static QStringList lastBoardAsked(CloudStandIn& cloud);

private:
    QProcess m_process;
    QByteArray m_output;
};
