/*
 * Runs this same executable again as a child process and talks to it in lines of text: commands go
 * to its standard input, answers are looked for in its output. What the child prints gathers in
 * m_output and is searched there, not consumed, so several readers can go over the same text.
 * ask() joins a command to the wait for its answer, and stalls() and where() parse what it
 * returns. The waits also end when the child exits.
 */
#include "bench/ProgramDriver.h"

#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/ProgramRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

ProgramDriver::~ProgramDriver()
{
    stop();
}

QProcessEnvironment ProgramDriver::childEnvironment(const ProgramRunner& runner)
{
    QProcessEnvironment environment = runner.environment();
    environment.insert(QLatin1String(ProgramUnderBench::childMode), QStringLiteral("1"));
    environment.insert(QStringLiteral("TESSARY_ALLOW_SOFTWARE_GL"), QStringLiteral("1"));
    // Qt WebEngine does not start as root with its sandbox on; for other users the setting is left
    // alone.
    if (::getuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return environment;
}

bool ProgramDriver::start(const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    // Answers and log messages arrive in one stream, whichever of the two outputs the child writes
    // them to.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QCoreApplication::applicationFilePath(), QStringList());
    return m_process.waitForStarted(10000);
}

void ProgramDriver::stop()
{
    // Asks the child to end and gives it ten seconds. A second call, as from the destructor, finds
    // it ended and only writes the output again.
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(10000);
    }
    // For a look at what the program said, beyond the figures.
    const QString keep = qEnvironmentVariable("TESSARY_BENCH_PROGRAM_OUTPUT");
    QFile file(keep);
    if (!keep.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(output());
}

QByteArray& ProgramDriver::output()
{
    // Takes what has arrived so far without waiting. Text is only appended here, so an offset
    // taken earlier still points to the same place.
    m_output += m_process.readAll();
    return m_output;
}

bool ProgramDriver::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

QVector<QPair<QString, int>> ProgramDriver::shownBoards()
{
    static const QRegularExpression line(QStringLiteral("HubWorkspaceScreen\\.boardShown (\\S+) (\\d+)"));
    QVector<QPair<QString, int>> boards;
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output()));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        boards.append({ match.captured(1), match.captured(2).toInt() });
    }
    return boards;
}

bool ProgramDriver::waitForShown(int count, int timeoutMs)
{
    // The wait also ends when the child exits, so the count is checked once more to tell the two
    // apart.
    return BenchSupport::runUntil([&] { return shownBoards().size() >= count || !running(); }, timeoutMs)
           && shownBoards().size() >= count;
}

QByteArray ProgramDriver::ask(const QByteArray& command, const QByteArray& answer, int timeoutMs)
{
    // Noted before the command is written, so that an earlier answer to the same command is not
    // taken for this one.
    const int from = output().size();
    m_process.write(command + '\n');
    return waitForLine(answer, from, timeoutMs);
}

QByteArray ProgramDriver::waitForLine(const QByteArray& prefix, int from, int timeoutMs)
{
    const QByteArray start = '\n' + prefix;
    QByteArray found;
    BenchSupport::runUntil([&] {
        const int at = output().indexOf(start, from);
        const int end = at >= 0 ? output().indexOf('\n', at + 1) : -1;
        // A line counts only once its newline has arrived; until then the wait goes on as long as
        // the child runs.
        if (end < 0)
            return !running();
        found = output().mid(at + start.size(), end - at - start.size());
        // Null is kept for "no such line came", so a line with nothing after the prefix must give
        // an empty but non-null array.
        if (found.isNull())
            found = QByteArray("");
        return true;
    }, timeoutMs);
    return found;
}

ProgramDriver::Stalls ProgramDriver::stalls()
{
    Stalls stalls;
    const QList<QByteArray> fields = ask("report", "STALLS ").split(' ');
    // "12.5 3 0" gives 12.5 ms, 3 and 0; without an answer split() yields a single empty field and
    // the defaults stay.
    if (fields.size() == 3) {
        stalls.longestMs = fields.at(0).toDouble();
        stalls.over16 = fields.at(1).toInt();
        stalls.over50 = fields.at(2).toInt();
    }
    return stalls;
}

QPoint ProgramDriver::where(const QByteArray& itemPath)
{
    // The path is part of the expected prefix, so an answer about another item does not match.
    const QList<QByteArray> fields = ask("where " + itemPath, "WHERE " + itemPath + ' ').split(' ');
    if (fields.size() != 2)
        return QPoint();
    return QPoint(fields.at(0).toInt(), fields.at(1).toInt());
}

QStringList ProgramDriver::lastBoardAsked(CloudStandIn& cloud)
{
    static const QRegularExpression path(QStringLiteral("^/canvas/api/sec/hub/workspaces/([^/]+)/boards/([^/?]+)$"));
    QStringList found;
    for (const RecordedRequest& request : cloud.requests()) {
        const QRegularExpressionMatch match = path.match(QString::fromUtf8(request.path));
        // Each match replaces the one before, so the last in the list remains:
        // ".../workspaces/w1/boards/b7" gives w1 and b7, while a longer path below the board does
        // not match. The list is empty if no board was asked for.
        if (request.method == "GET" && match.hasMatch())
            found = QStringList { match.captured(1), match.captured(2) };
    }
    return found;
}
