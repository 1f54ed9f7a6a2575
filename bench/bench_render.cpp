// Shapes on screen: first frame, memory, pan and zoom frames of boards of 1,000 and 10,000 mixed
// shapes, and the GUI thread's time per point of a stroke drawn over a board of 1,000 shapes.
//
// Each scenario runs in a child process of its own (so that one board's memory does not count
// towards the next), three times; the median of each figure is printed as `name value unit`.
// Frames run back to back on the threaded render loop: the next frame is asked for as soon as the
// previous one is on screen, so a frame's interval is its cost.

#include "bench/BenchSupport.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/PenItem.h"
#include "whiteboard/items/ShapeSynchronizer.h"
#include "whiteboard/monitor/ProcessStatistics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <mutex>
#include <vector>

using namespace BenchSupport;

namespace {

constexpr QSize windowSize(1920, 1080);
const QSizeF boardSize(3840, 2160);

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / values.size();
}

double megabytes(quint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

double threadCpuMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// Times of the frames on screen and of the syncs (the GUI thread waits during a sync), taken on
// the render thread.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_clock.start();
        connect(window, &QQuickWindow::frameSwapped, this, [this] { _record(m_swaps); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { _record(m_syncStarts); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::afterSynchronizing, this, [this] { _record(m_syncEnds); }, Qt::DirectConnection);
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }

    std::vector<qint64> swaps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_swaps;
    }

    // Mean time of the syncs that began after since, in microseconds.
    double syncMicroseconds(qint64 since) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<double> spans;
        for (std::size_t i = 0; i < m_syncStarts.size() && i < m_syncEnds.size(); ++i) {
            if (m_syncStarts[i] >= since)
                spans.push_back((m_syncEnds[i] - m_syncStarts[i]) / 1e3);
        }
        return mean(spans);
    }

private:
    void _record(std::vector<qint64>& into)
    {
        const qint64 t = m_clock.nsecsElapsed();
        std::lock_guard<std::mutex> lock(m_mutex);
        into.push_back(t);
    }

    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    std::vector<qint64> m_swaps;
    std::vector<qint64> m_syncStarts;
    std::vector<qint64> m_syncEnds;
};

// Waits until a frame that began after now is on screen; false after a minute.
bool waitForFrame(QQuickWindow& window, FrameClock& clock, qint64 after)
{
    QElapsedTimer limit;
    limit.start();
    window.update();
    while (limit.elapsed() < 60000) {
        const std::vector<qint64> swaps = clock.swaps();
        if (!swaps.empty() && swaps.back() > after)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

// Renders frames back to back, calling step(frame) before each, and returns the intervals in ms.
template <typename Step>
std::vector<double> runFrames(QQuickWindow& window, FrameClock& clock, int frames, Step step)
{
    const std::size_t first = clock.swaps().size();
    QEventLoop loop;
    int frame = 0;
    const auto next = [&] {
        if (frame == frames) {
            loop.quit();
            return;
        }
        step(frame++);
        window.update();
    };
    const QMetaObject::Connection connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, next, Qt::QueuedConnection);
    next();
    loop.exec();
    QObject::disconnect(connection);
    const std::vector<qint64> swaps = clock.swaps();
    std::vector<double> intervals;
    for (std::size_t i = first + 1; i < swaps.size(); ++i)
        intervals.push_back((swaps[i] - swaps[i - 1]) / 1e6);
    return intervals;
}

struct Stage
{
    QQuickWindow window;
    QQuickItem* viewport = nullptr;
    BoardCache* cache = nullptr;
    std::unique_ptr<FrameClock> clock;
    quint64 emptyBytes = 0;

    Stage()
    {
        window.resize(windowSize);
        window.setColor(Qt::white);
        viewport = new QQuickItem(window.contentItem());
        viewport->setTransformOrigin(QQuickItem::TopLeft);
        cache = new BoardCache(viewport);
        cache->setSize(boardSize);
        clock = std::make_unique<FrameClock>(&window);
        window.show();
        for (int i = 0; i < 5; ++i)
            waitForFrame(window, *clock, clock->now());
        emptyBytes = ProcessStatistics().workingSetBytes();
    }

    // The board shown at zoom, its point at origin in the window's top-left corner.
    void show(const QPointF& origin, double zoom)
    {
        viewport->setScale(zoom);
        viewport->setPosition(-origin * zoom);
        cache->setView(QRectF(origin, QSizeF(windowSize) / zoom), zoom);
    }
};

void boardScenario(int shapes)
{
    Stage stage;
    const QString prefix = QStringLiteral("render.board%1.").arg(shapes);
    print(QStringLiteral("render.empty_window.rss"), megabytes(stage.emptyBytes), "MB");
    // What an empty window's frames cost on this machine now: the floor of every frame below.
    const std::vector<double> empty = runFrames(stage.window, *stage.clock, 120, [&](int frame) {
        stage.viewport->setPosition(QPointF(-frame, -frame));
    });
    print(QStringLiteral("render.empty_window.frame_p95"), percentile(empty, 0.95), "ms");
    // The whole board in view.
    stage.show(QPointF(0, 0), 0.5);
    waitForFrame(stage.window, *stage.clock, stage.clock->now());

    // The models stand for what the board's load read; the clock starts with the items.
    QElapsedTimer reading;
    reading.start();
    const QList<ShapeModel*> models = MixedBoard::models(shapes, boardSize);
    print(prefix + QStringLiteral("models"), reading.nsecsElapsed() / 1e6, "ms");
    const qint64 start = stage.clock->now();
    const QList<IShape*> items = MixedBoard::items(models, stage.cache->storedLayer());
    ShapeSynchronizer::synchronizeAll(items);
    const qint64 created = stage.clock->now();
    if (!waitForFrame(stage.window, *stage.clock, created))
        qFatal("No frame of the board");
    const qint64 shown = stage.clock->swaps().back();
    print(prefix + QStringLiteral("create"), (created - start) / 1e6, "ms");
    print(prefix + QStringLiteral("first_frame"), (shown - start) / 1e6, "ms");
    for (int i = 0; i < 3; ++i)
        waitForFrame(stage.window, *stage.clock, stage.clock->now());
    const quint64 bytes = ProcessStatistics().workingSetBytes();
    print(prefix + QStringLiteral("rss"), megabytes(bytes), "MB");
    print(prefix + QStringLiteral("rss_per_1000_shapes"), megabytes(bytes - std::min(bytes, stage.emptyBytes)) * 1000.0 / shapes, "MB");
    // The same once the allocator has handed back what the load freed (its temporary buffers):
    // what the board itself holds.
    malloc_trim(0);
    const quint64 held = ProcessStatistics().workingSetBytes();
    print(prefix + QStringLiteral("rss_per_1000_shapes_held"), megabytes(held - std::min(held, stage.emptyBytes)) * 1000.0 / shapes, "MB");

    // Panning across the board at 1x, then zooming between the whole board and 1x.
    stage.show(QPointF(0, 0), 1.0);
    waitForFrame(stage.window, *stage.clock, stage.clock->now());
    int refreshes = stage.cache->refreshCount();
    const int panFrames = 400;
    const std::vector<double> pan = runFrames(stage.window, *stage.clock, panFrames, [&](int frame) {
        const double t = double(frame) / panFrames;
        stage.show(QPointF(t * (boardSize.width() - windowSize.width()), t * (boardSize.height() - windowSize.height())), 1.0);
    });
    print(prefix + QStringLiteral("pan_avg"), mean(pan), "ms");
    print(prefix + QStringLiteral("pan_p95"), percentile(pan, 0.95), "ms");
    print(prefix + QStringLiteral("pan_cache_refreshes"), stage.cache->refreshCount() - refreshes, "count");

    stage.show(QPointF(0, 0), 0.5);
    stage.cache->setSettleDelay(150);
    waitForFrame(stage.window, *stage.clock, stage.clock->now());
    refreshes = stage.cache->refreshCount();
    const int zoomFrames = 200;
    const std::vector<double> zoom = runFrames(stage.window, *stage.clock, zoomFrames, [&](int frame) {
        const double z = 0.75 - 0.25 * std::cos(frame * 2 * M_PI / zoomFrames);
        const QPointF centre(boardSize.width() / 2, boardSize.height() / 2);
        stage.show(centre - QPointF(windowSize.width(), windowSize.height()) / (2 * z), z);
    });
    print(prefix + QStringLiteral("zoom_avg"), mean(zoom), "ms");
    print(prefix + QStringLiteral("zoom_p95"), percentile(zoom, 0.95), "ms");
    print(prefix + QStringLiteral("zoom_cache_refreshes"), stage.cache->refreshCount() - refreshes, "count");

    // The same pan without the cache, for comparison.
    stage.cache->setCacheEnabled(false);
    stage.show(QPointF(0, 0), 1.0);
    waitForFrame(stage.window, *stage.clock, stage.clock->now());
    const int uncachedFrames = shapes > 2000 ? 40 : 120;
    const std::vector<double> uncached = runFrames(stage.window, *stage.clock, uncachedFrames, [&](int frame) {
        const double t = double(frame) / uncachedFrames;
        stage.show(QPointF(t * 1000, t * 600), 1.0);
    });
    print(prefix + QStringLiteral("pan_uncached_p95"), percentile(uncached, 0.95), "ms");
}

// One stroke drawn in the live layer over a cached board of 1,000 shapes, points per frame at a
// time (touch input comes faster than frames).
void strokeScenario()
{
    Stage stage;
    stage.show(QPointF(0, 0), 0.5);
    const QList<IShape*> items = MixedBoard::items(MixedBoard::models(1000, boardSize), stage.cache->storedLayer());
    ShapeSynchronizer::synchronizeAll(items);
    for (int i = 0; i < 5; ++i)
        waitForFrame(stage.window, *stage.clock, stage.clock->now());

    // What reading the thread clock costs, to take off each call's figure.
    double clockCost = threadCpuMicroseconds();
    for (int i = 0; i < 1000; ++i)
        threadCpuMicroseconds();
    clockCost = (threadCpuMicroseconds() - clockCost) / 1001;

    // The GUI thread's own work per frame without a stroke, to set apart from the stroke's.
    const int frames = 600;
    double before = threadCpuMicroseconds();
    runFrames(stage.window, *stage.clock, frames, [](int) {});
    const double idlePerFrame = (threadCpuMicroseconds() - before) / frames;

    for (int perFrame : { 1, 4 }) {
        auto* pen = static_cast<PenItem*>(ShapeFactory::getInstance().createItem(MoxelTypes::Pen, stage.cache->liveLayer()));
        pen->setPosition(QPointF(1500, 800));
        pen->setSize(QSizeF(1, 1));
        pen->setLineColor(Qt::darkBlue);
        pen->setLineWidth(6);
        std::vector<double> calls;
        const qint64 strokeStart = stage.clock->now();
        before = threadCpuMicroseconds();
        int point = 0;
        const std::vector<double> intervals = runFrames(stage.window, *stage.clock, frames, [&](int) {
            for (int k = 0; k < perFrame; ++k, ++point) {
                const double angle = point * 0.05 / perFrame;
                const QPointF p = QPointF(1900, 1080) + QPointF(std::cos(angle), std::sin(angle)) * (20 + point * 0.4 / perFrame);
                const double start = threadCpuMicroseconds();
                pen->addPoint(p);
                calls.push_back(threadCpuMicroseconds() - start - clockCost);
            }
        });
        const double strokePerFrame = (threadCpuMicroseconds() - before) / frames;
        const QString prefix = QStringLiteral("render.stroke%1perframe.").arg(perFrame);
        print(prefix + QStringLiteral("add_call_cpu_avg"), mean(calls), "us");
        print(prefix + QStringLiteral("add_call_cpu_p95"), percentile(calls, 0.95), "us");
        print(prefix + QStringLiteral("gui_cpu_per_point"), std::max(0.0, strokePerFrame - idlePerFrame) / perFrame, "us");
        print(prefix + QStringLiteral("sync_blocked_per_frame"), stage.clock->syncMicroseconds(strokeStart), "us");
        print(prefix + QStringLiteral("frame_avg"), mean(intervals), "ms");
        print(prefix + QStringLiteral("frame_p95"), percentile(intervals, 0.95), "ms");
        pen->endShape();
        delete pen;
    }
    print(QStringLiteral("render.stroke.gui_cpu_per_frame_without_ink"), idlePerFrame, "us");
}

// Runs the scenarios in child processes and prints the median of every figure.
int runAll(const QString& program, int repeats)
{
    const QList<QStringList> scenarios { { QStringLiteral("--board"), QStringLiteral("1000") },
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
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption board(QStringLiteral("board"), QStringLiteral("One board of this many shapes."), QStringLiteral("shapes"));
    const QCommandLineOption stroke(QStringLiteral("stroke"), QStringLiteral("One stroke over a board of 1,000 shapes."));
    const QCommandLineOption repeats(QStringLiteral("repeats"), QStringLiteral("Runs of each scenario (median printed)."),
                                     QStringLiteral("count"), QStringLiteral("3"));
    parser.addOptions({ board, stroke, repeats });
    parser.process(app);
    if (parser.isSet(board)) {
        boardScenario(parser.value(board).toInt());
        return 0;
    }
    if (parser.isSet(stroke)) {
        strokeScenario();
        return 0;
    }
    return runAll(QCoreApplication::applicationFilePath(), std::max(1, parser.value(repeats).toInt()));
}
