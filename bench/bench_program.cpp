// The whole program against the local peers (tessary-local-peers): from the start of the process
// to its window and to a drawable board of a new workspace, and the GUI thread's stalls from the
// window's first frame to the board. Three cold
// starts, each with a data folder of its own; medians. Besides, where the start's time goes until
// the main window is loaded: the median of each stage in the program's "Start-up stages" log line
// (program_start_stage_<stage>), and their sum (program_start_to_main_window_loaded). And the end:
// from SIGTERM, with the board shown, to the process gone (program_quit).
//
// The program runs in a child process of this one, started as the program is (Startup), with a
// GUI-thread timer of this benchmark beside it: a tick every millisecond, the gaps between ticks
// being the stalls. When the child writes the board's "drawable" line, this process asks it for
// its stall figures on its standard input.
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <csignal>
#include <unistd.h>

namespace {

// ---- the driver

struct Run
{
    double windowMs = -1;
    double drawableMs = -1;
    double longestStallMs = -1;
    int over16 = -1;
    int over50 = -1;
    // From the termination request to the process's end.
    double quitMs = -1;
    // The program's own "Start-up stages (ms):" log line: each stage's name and time.
    QVector<QPair<QString, double>> stages;
};

// "Start-up stages (ms): before main 40, settings 3, ..." as (name, ms) pairs.
QVector<QPair<QString, double>> startStages(const QByteArray& output)
{
    QVector<QPair<QString, double>> stages;
    const QByteArray marker("Start-up stages (ms): ");
    const int at = output.indexOf(marker);
    if (at < 0)
        return stages;
    const int end = output.indexOf('\n', at);
    const QString line = QString::fromUtf8(output.mid(at + marker.size(), end < 0 ? -1 : end - at - marker.size()));
    for (const QString& part : line.split(QStringLiteral(", "))) {
        const int blank = part.lastIndexOf(QLatin1Char(' '));
        bool ok = false;
        const double ms = part.mid(blank + 1).toDouble(&ok);
        if (blank > 0 && ok)
            stages.append({ part.left(blank).trimmed(), ms });
    }
    return stages;
}

Run startOnce(const QString& program, const QString& dataRoot)
{
    Run run;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ProgramUnderBench::childMode), QStringLiteral("1"));
    environment.insert(QStringLiteral("TESSARY_DATA_ROOT"), dataRoot);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dataRoot + QStringLiteral("/../cache"));
    environment.insert(QStringLiteral("TESSARY_ALLOW_SOFTWARE_GL"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TESSARY_TEST_CAMERA"), QStringLiteral("1"));
    // "HubWorkspaceScreen.boardShown" says when the board is drawable.
    environment.insert(QStringLiteral("TESSARY_TEST_MARKERS"), QStringLiteral("1"));
    // One GStreamer plugin registry, made once, as the tests share it: a data folder of its own
    // must not make every start scan the plugins again.
    if (!environment.contains(QStringLiteral("GST_REGISTRY")))
        environment.insert(QStringLiteral("GST_REGISTRY"), buildTree() + QStringLiteral("/gst-registry.bin"));
    if (::getuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(program, QStringList());
    if (!child.waitForStarted(10000))
        return run;
    QByteArray output;
    bool asked = false;
    BenchSupport::runUntil([&] {
        output += child.readAll();
        if (run.windowMs < 0 && output.contains("\nEXPOSED\n"))
            run.windowMs = clock.nsecsElapsed() / 1e6;
        if (!asked && output.contains("HubWorkspaceScreen.boardShown")) {
            run.drawableMs = clock.nsecsElapsed() / 1e6;
            child.write("report\n");
            asked = true;
        }
        const int at = output.indexOf("\nSTALLS ");
        if (at >= 0 && output.indexOf('\n', at + 1) > at) {
            const QList<QByteArray> fields = output.mid(at + 8, output.indexOf('\n', at + 1) - at - 8).split(' ');
            if (fields.size() == 3) {
                run.longestStallMs = fields.at(0).toDouble();
                run.over16 = fields.at(1).toInt();
                run.over50 = fields.at(2).toInt();
                return true;
            }
        }
        return child.state() == QProcess::NotRunning;
    }, 90000);
    run.stages = startStages(output);
    if (run.over16 < 0)
        std::fprintf(stderr, "bench_program: no drawable board:\n%s\n", output.right(3000).constData());
    QElapsedTimer quitClock;
    quitClock.start();
    ::kill(pid_t(child.processId()), SIGTERM);
    if (child.waitForFinished(10000))
        run.quitMs = quitClock.nsecsElapsed() / 1e6;
    return run;
}

int runDriver(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = 3;
    QTemporaryDir world;
    QProcess peers;
    peers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peers.start(buildTree() + QStringLiteral("/tests/peers/local/tessary-local-peers"),
                { QStringLiteral("--hubs"), QString::number(runs), QStringLiteral("--folder"), world.path() });
    QStringList roots;
    const bool ready = BenchSupport::runUntil([&] {
        while (peers.canReadLine()) {
            const QByteArray line = peers.readLine().trimmed();
            if (line.startsWith("HUB "))
                roots.append(QString::fromUtf8(line.split(' ').value(2)));
            if (line.startsWith("READY"))
                return true;
        }
        return peers.state() == QProcess::NotRunning;
    }, 60000);
    if (!ready || roots.size() != runs) {
        std::fprintf(stderr, "bench_program: the local peers did not start\n");
        return 1;
    }
    QVector<double> window, drawable, longest, over16, over50, loaded, quit;
    // Each stage's times, in the order of the first start's line.
    QVector<QPair<QString, QVector<double>>> stages;
    for (const QString& root : roots) {
        const Run run = startOnce(QCoreApplication::applicationFilePath(), root);
        if (run.over16 < 0)
            return 1;
        window.append(run.windowMs);
        drawable.append(run.drawableMs);
        longest.append(run.longestStallMs);
        over16.append(run.over16);
        over50.append(run.over50);
        if (run.quitMs >= 0)
            quit.append(run.quitMs);
        // The stages' sum: from the process's start to the main window loaded.
        double sum = 0;
        for (const auto& [name, ms] : run.stages) {
            sum += ms;
            auto known = std::find_if(stages.begin(), stages.end(), [&name = name](const auto& s) { return s.first == name; });
            if (known == stages.end())
                stages.append({ name, { ms } });
            else
                known->second.append(ms);
        }
        if (!run.stages.isEmpty())
            loaded.append(sum);
    }
    BenchSupport::print("program_start_to_window_shown", BenchSupport::percentile(window, 0.5), "ms");
    BenchSupport::print("program_start_to_drawable_board", BenchSupport::percentile(drawable, 0.5), "ms");
    BenchSupport::print("program_shown_to_board_longest_gui_stall", BenchSupport::percentile(longest, 0.5), "ms");
    BenchSupport::print("program_shown_to_board_gui_stalls_over_16ms", BenchSupport::percentile(over16, 0.5), "count");
    BenchSupport::print("program_shown_to_board_gui_stalls_over_50ms", BenchSupport::percentile(over50, 0.5), "count");
    // The end of a program on its board, from SIGTERM (its exit task's deadline is 3 s).
    if (!quit.isEmpty())
        BenchSupport::print("program_quit", BenchSupport::percentile(quit, 0.5), "ms");
    // Where the start's time goes before the main window is loaded (the program's own log line).
    if (!loaded.isEmpty())
        BenchSupport::print("program_start_to_main_window_loaded", BenchSupport::percentile(loaded, 0.5), "ms");
    for (const auto& [name, times] : stages)
        BenchSupport::print(QStringLiteral("program_start_stage_") + QString(name).replace(QLatin1Char(' '), QLatin1Char('_')),
                            BenchSupport::percentile(times, 0.5), "ms");
    peers.closeWriteChannel();
    peers.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ProgramUnderBench::isChild())
        return ProgramUnderBench::run(argc, argv);
    return runDriver(argc, argv);
}
