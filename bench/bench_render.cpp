// Shapes on screen as the program shows them: boards of 1,000, 5,000 and 10,000 mixed shapes
// loaded through the canvas manager from the cloud stand-in into the whiteboard in a 1920 x 1080
// window (bench/BoardOnScreen.h), then panned and zoomed continuously for 5 s: first frame, frames
// per second, p95 frame time and resident memory; and the GUI thread's time per point of a stroke
// drawn with the mouse over the board of 1,000 shapes, one point per frame.
//
// Each scenario runs in a child process of its own (so that one board's memory does not count
// towards the next), three times; the median of each figure is printed as `name value unit`. A
// scenario that cannot run ends the benchmark with a non-zero exit code.

#include "bench/BenchSupport.h"
#include "bench/BoardOnScreen.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace BenchSupport;

namespace {

using namespace BoardOnScreen;

bool boardScenario(int shapes)
{
    Stage stage;
    if (!stage.start()) {
        std::fprintf(stderr, "bench_render: the cloud stand-in did not start\n");
        return false;
    }
    print(QStringLiteral("render.empty_window.rss"), megabytes(stage.emptyBytes), "MB");
    return boardFigures(stage, shapes, QStringLiteral("render.board%1.").arg(shapes));
}

// One stroke drawn with the mouse over the board of 1,000 shapes, the whole board in view, one
// point per frame; the GUI thread's CPU time, all of it, per point.
bool strokeScenario()
{
    Stage stage;
    if (!stage.start()) {
        std::fprintf(stderr, "bench_render: the cloud stand-in did not start\n");
        return false;
    }
    if (!stage.open(1000).ok) {
        std::fprintf(stderr, "bench_render: the board of 1000 shapes did not open\n");
        return false;
    }
    WhiteboardCanvas* whiteboard = stage.fixture.whiteboard();
    stage.show(whiteboard, QPointF(0, 0), 0.5);
    for (int i = 0; i < 5; ++i)
        stage.waitForFrame();

    // The GUI thread's own work per frame without a stroke, to set apart from the stroke's.
    const double seconds = 4;
    double before = threadCpuMicroseconds();
    const std::vector<double> idle = stage.runFor(seconds, [](double) {});
    const double idlePerFrame = (threadCpuMicroseconds() - before) / std::max<std::size_t>(1, idle.size());

    const int shapesBefore = whiteboard->getShapesNumber();
    int points = 0;
    const auto at = [](int point) {
        const double angle = point * 0.05;
        return QPointF(960, 540) + QPointF(std::cos(angle), std::sin(angle)) * (20 + point * 0.4);
    };
    stage.mouse(QEvent::MouseButtonPress, at(0));
    before = threadCpuMicroseconds();
    const std::vector<double> frames = stage.runFor(seconds, [&](double) { stage.mouse(QEvent::MouseMove, at(++points)); });
    const double cpu = threadCpuMicroseconds() - before;
    stage.mouse(QEvent::MouseButtonRelease, at(points));
    // The stroke must have been drawn on the board, or the figures measured nothing.
    if (!BenchSupport::runUntil([&] { return whiteboard->getShapesNumber() == shapesBefore + 1; })) {
        std::fprintf(stderr, "bench_render: the stroke did not reach the board\n");
        return false;
    }
    print(QStringLiteral("render.stroke.points"), points, "count");
    print(QStringLiteral("render.stroke.gui_cpu_per_point"), cpu / std::max(1, points), "us");
    print(QStringLiteral("render.stroke.gui_cpu_per_point_above_idle"), std::max(0.0, cpu / std::max(1, points) - idlePerFrame), "us");
    print(QStringLiteral("render.stroke.gui_cpu_per_frame_without_ink"), idlePerFrame, "us");
    print(QStringLiteral("render.stroke.frame_p95"), percentile(frames, 0.95), "ms");
    return true;
}

// Runs the scenarios in child processes and prints the median of every figure.
int runAll(const QString& program, int repeats)
{
    const QList<QStringList> scenarios { { QStringLiteral("--board"), QStringLiteral("1000") },
                                         { QStringLiteral("--board"), QStringLiteral("5000") },
                                         { QStringLiteral("--board"), QStringLiteral("10000") },
                                         { QStringLiteral("--stroke") } };
    QStringList order;
    QMap<QString, std::vector<double>> values;
    QMap<QString, QString> units;
    for (const QStringList& scenario : scenarios) {
        for (int run = 0; run < repeats; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(program, scenario);
            if (!child.waitForFinished(15 * 60 * 1000) || child.exitCode() != 0) {
                std::fprintf(stderr, "Scenario %s failed\n", qPrintable(scenario.join(QLatin1Char(' '))));
                return 1;
            }
            QTextStream lines(child.readAllStandardOutput());
            QString line;
            while (lines.readLineInto(&line)) {
                const QStringList parts = line.split(QLatin1Char(' '));
                if (parts.size() != 3)
                    continue;
                if (!values.contains(parts[0]))
                    order << parts[0];
                values[parts[0]].push_back(parts[1].toDouble());
                units[parts[0]] = parts[2];
            }
        }
    }
    for (const QString& name : qAsConst(order))
        print(name, median(values.value(name)), qPrintable(units.value(name)));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Frames on request, without the platform's idle wait before each.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption board(QStringLiteral("board"), QStringLiteral("One board of this many shapes."), QStringLiteral("shapes"));
    const QCommandLineOption stroke(QStringLiteral("stroke"), QStringLiteral("One stroke over a board of 1,000 shapes."));
    const QCommandLineOption repeats(QStringLiteral("repeats"), QStringLiteral("Runs of each scenario (median printed)."),
                                     QStringLiteral("count"), QStringLiteral("3"));
    parser.addOptions({ board, stroke, repeats });
    parser.process(app);
    if (parser.isSet(board))
        return boardScenario(parser.value(board).toInt()) ? 0 : 1;
    if (parser.isSet(stroke))
        return strokeScenario() ? 0 : 1;
    return runAll(QCoreApplication::applicationFilePath(), std::max(1, parser.value(repeats).toInt()));
}
