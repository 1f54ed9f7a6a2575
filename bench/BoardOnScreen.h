#pragma once

// A board as the program shows one: a canvas manager over the cloud persistence of the cloud
// stand-in loads a board of mixed shapes (tests/whiteboard/MixedBoard.h) into its whiteboard, which
// sits in a 1920 x 1080 window inside a view item that pans and zooms it, the visible area told to
// the whiteboard as the board screen tells it. Frames run back to back on the threaded render
// loop: the next frame is asked for as soon as the previous one is on screen, so a frame's
// interval is its cost.

#include "bench/BenchSupport.h"
#include "bench/MixedBoardItems.h"
#include "canvas/navigation/NavigationPanel.h"
#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/monitor/ProcessStatistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QMouseEvent>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace BoardOnScreen {

using BenchSupport::percentile;
using BenchSupport::print;

constexpr QSize windowSize(1920, 1080);
const QSizeF boardSize(3840, 2160);

inline double megabytes(quint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

inline double threadCpuMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// Times of the frames on screen, taken on the render thread.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_clock.start();
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        m_monotonicBase = now.tv_sec * 1000000000LL + now.tv_nsec;
        connect(window, &QQuickWindow::frameSwapped, this, [this] { _record(m_swaps); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::beforeSynchronizing, this, [this] { _record(m_syncStarts); }, Qt::DirectConnection);
        connect(window, &QQuickWindow::afterSynchronizing, this, [this] { _record(m_syncEnds); }, Qt::DirectConnection);
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }
    // A time of this clock on the system's monotonic clock, in seconds (as perf -k mono stamps).
    double monotonicSeconds(qint64 t) const { return (m_monotonicBase + t) / 1e9; }

    std::vector<qint64> swaps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_swaps;
    }

    // The first frame on screen after t, or -1.
    qint64 firstSwapAfter(qint64 t) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return _firstAfter(m_swaps, t);
    }

    // The first frame on screen whose sync began after t, or -1.
    qint64 firstSwapAfterSyncAfter(qint64 t) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const qint64 sync = _firstAfter(m_syncStarts, t);
        return sync < 0 ? -1 : _firstAfter(m_swaps, sync);
    }

    // The span of the last sync (the GUI thread blocked) that began before the frame on screen
    // at swap: its start and its end, -1 when unknown.
    std::pair<qint64, qint64> syncBefore(qint64 swap) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::pair<qint64, qint64> span(-1, -1);
        for (std::size_t i = 0; i < m_syncStarts.size() && i < m_syncEnds.size(); ++i)
            if (m_syncEnds[i] <= swap)
                span = { m_syncStarts[i], m_syncEnds[i] };
        return span;
    }

private:
    void _record(std::vector<qint64>& into)
    {
        const qint64 t = m_clock.nsecsElapsed();
        std::lock_guard<std::mutex> lock(m_mutex);
        into.push_back(t);
    }
    static qint64 _firstAfter(const std::vector<qint64>& times, qint64 t)
    {
        for (qint64 time : times)
            if (time > t)
                return time;
        return -1;
    }

    QElapsedTimer m_clock;
    qint64 m_monotonicBase = 0;
    mutable std::mutex m_mutex;
    std::vector<qint64> m_swaps;
    std::vector<qint64> m_syncStarts;
    std::vector<qint64> m_syncEnds;
};

// The shape JSON of a mixed board as the service holds it, one text per item.
inline QJsonArray serviceItems(int shapes, const QString& workspace, const QString& board)
{
    return MixedBoardItems::serviceItems(shapes, workspace, board, boardSize);
}

class Stage
{
public:
    managertest::ManagerFixture fixture;
    QQuickWindow window;
    // Holds the whiteboard, as the board screen's view does: its scale is the zoom.
    QQuickItem* view = nullptr;
    std::unique_ptr<FrameClock> clock;
    quint64 emptyBytes = 0;
    // The persistence's client: the stand-in takes its time to send a board of 10,000 strokes on
    // a busy machine, longer than the tests' client waits.
    std::unique_ptr<Plovant::PlovantAPI> api;

    // False when the cloud stand-in does not start.
    bool start()
    {
        if (!fixture.start())
            return false;
        fixture.reset();
        Plovant::ClientSettings settings = cloudClientSettings(fixture.standIn());
        settings.requestTimeoutMs = 300000;
        settings.transferTimeoutMs = 300000;
        api = std::make_unique<Plovant::PlovantAPI>(settings);
        api->setApiToken(fixture.rest.token());
        fixture.persistence->setPlovantAPI(api.get());
        window.resize(windowSize);
        window.setColor(Qt::white);
        view = new QQuickItem(window.contentItem());
        view->setTransformOrigin(QQuickItem::TopLeft);
        clock = std::make_unique<FrameClock>(&window);
        // The whiteboard goes into the view as soon as the manager makes it, before its items.
        QObject::connect(fixture.manager.get(), &CanvasManager::whiteboardCreated, view,
                         [this](WhiteboardCanvas* whiteboard, NavigationPanel*, int) {
                             if (whiteboard)
                                 whiteboard->setParentItem(view);
                         });
        window.show();
        for (int i = 0; i < 5; ++i)
            waitForFrame();
        emptyBytes = ProcessStatistics().workingSetBytes();
        return true;
    }

    // Waits until a frame that began after now is on screen; false after a minute.
    bool waitForFrame()
    {
        const qint64 after = clock->now();
        QElapsedTimer limit;
        limit.start();
        window.update();
        while (limit.elapsed() < 60000) {
            if (clock->firstSwapAfter(after) >= 0)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }

    // Waits until a frame whose sync began after t is on screen: its swap, or -1 after a minute.
    qint64 waitForFrameSyncedAfter(qint64 t)
    {
        QElapsedTimer limit;
        limit.start();
        window.update();
        while (limit.elapsed() < 60000) {
            const qint64 shown = clock->firstSwapAfterSyncAfter(t);
            if (shown >= 0)
                return shown;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return -1;
    }

    // With TESSARY_BENCH_MARKS set, the span of a frame's render on stderr, on the monotonic clock,
    // to find it again in a profile taken with perf record -k mono.
    void mark(const char* what, qint64 from, qint64 to) const
    {
        static const bool wanted = qEnvironmentVariableIsSet("TESSARY_BENCH_MARKS");
        if (wanted)
            std::fprintf(stderr, "mark %s %.6f %.6f\n", what, clock->monotonicSeconds(from), clock->monotonicSeconds(to));
    }

    // The cache rendered again as it stands, times times: the same area at the same zoom, the same
    // batches. Its texture renders again when its source area changes, so the area moves by a
    // thousandth of a unit and back. The render of each of those frames (from the end of its sync
    // to its swap) in ms; empty when a frame did not come.
    std::vector<double> renderCacheAgain(int times)
    {
        std::vector<double> renders;
        BoardCache* cache = fixture.whiteboard()->layers()->cache();
        QQuickItem* effect = nullptr;
        for (QQuickItem* child : cache->childItems())
            if (child->inherits("QQuickShaderEffectSource"))
                effect = child;
        if (!effect)
            return renders;
        const QRectF area = effect->property("sourceRect").toRectF();
        for (int i = 0; i < times; ++i) {
            effect->setProperty("sourceRect", i % 2 == 0 ? area.translated(1e-3, 0) : area);
            const qint64 shown = waitForFrameSyncedAfter(clock->now());
            if (shown < 0)
                return {};
            const qint64 synced = clock->syncBefore(shown).second;
            mark("render_again", synced, shown);
            renders.push_back((shown - synced) / 1e6);
        }
        effect->setProperty("sourceRect", area);
        waitForFrame();
        return renders;
    }

    struct Opened
    {
        bool ok = false;
        double afterRequestMs = 0;
        double afterAnswerMs = 0;
        // To the first frame on screen that shows every shape.
        double firstFrameAfterRequestMs = 0;
        double firstFrameAfterAnswerMs = 0;
        // Where the time after the answer went: reading the items, handing them to the
        // whiteboard until the load ended, the GUI thread's work until that frame's sync, the
        // sync (the GUI thread blocked) and the render up to the frame on screen.
        double readMs = 0;
        double feedMs = 0;
        double beforeSyncMs = 0;
        double syncMs = 0;
        double renderMs = 0;
    };

    // Opens the workspace's board, answered with a mixed board of that many shapes.
    Opened open(int shapes)
    {
        fixture.standIn().clearScript();
        const QJsonArray items = serviceItems(shapes, fixture.workspace, fixture.board);
        const QJsonObject body { { "uuid", fixture.board }, { "title", "Board" }, { "description", "" }, { "creationTs", 1 },
                                 { "lastModificationTs", 1 }, { "pageOrder", 0 }, { "thumbnailInfo", QJsonValue() },
                                 { "connectedHubs", QJsonArray() }, { "items", items },
                                 { "undoRedoStatus", QJsonObject { { "undoEnabled", true }, { "redoEnabled", false } } } };
        fixture.standIn().script(answerRule("GET", qPrintable(fixture.boardPath()), 200, body));

        Opened opened;
        qint64 answered = -1;
        qint64 read = -1;
        qint64 finished = -1;
        QEventLoop loop;
        // Emitted by the persistence just before the items, once the answer is read.
        const auto a = QObject::connect(fixture.persistence.get(), &PersistenceAPI::undoRedoEnabled, &loop,
                                        [&] { answered = clock->now(); });
        const auto d = QObject::connect(fixture.persistence.get(), &PersistenceAPI::loadingCanvasItemsRetrieved, &loop,
                                        [&] { read = clock->now(); });
        // Queued: the load has shown every shape when this runs.
        const auto b = QObject::connect(fixture.manager.get(), &CanvasManager::progressBarFinished, &loop,
                                        [&] { finished = clock->now(); loop.quit(); }, Qt::QueuedConnection);
        const auto c = QObject::connect(fixture.manager.get(), &CanvasManager::progressBarFail, &loop, [&] { loop.quit(); });
        const qint64 requested = clock->now();
        fixture.manager->changeToActiveBoard(fixture.workspaceModel.get());
        if (WhiteboardCanvas* whiteboard = fixture.whiteboard())
            show(whiteboard, QPointF(0, 0), 0.5);
        loop.exec();
        QObject::disconnect(a);
        QObject::disconnect(b);
        QObject::disconnect(c);
        QObject::disconnect(d);
        WhiteboardCanvas* whiteboard = fixture.whiteboard();
        if (finished < 0 || answered < 0 || !whiteboard || whiteboard->getShapesNumber() != shapes || whiteboard->isLoading())
            return opened;
        for (IShape* shape : whiteboard->shapes())
            if (!shape->isVisible())
                return opened;
        // The frame whose sync began after the end: one begun before may not show the board yet.
        qint64 shown = -1;
        for (int i = 0; i < 3 && shown < 0; ++i) {
            if (!waitForFrame())
                return opened;
            shown = clock->firstSwapAfterSyncAfter(finished);
        }
        if (shown < 0)
            return opened;
        opened.ok = true;
        opened.afterRequestMs = (finished - requested) / 1e6;
        opened.afterAnswerMs = (finished - answered) / 1e6;
        opened.firstFrameAfterRequestMs = (shown - requested) / 1e6;
        opened.firstFrameAfterAnswerMs = (shown - answered) / 1e6;
        const std::pair<qint64, qint64> sync = clock->syncBefore(shown);
        opened.readMs = (read - answered) / 1e6;
        opened.feedMs = (finished - read) / 1e6;
        opened.beforeSyncMs = (sync.first - finished) / 1e6;
        opened.syncMs = (sync.second - sync.first) / 1e6;
        opened.renderMs = (shown - sync.second) / 1e6;
        mark("first_render", sync.second, shown);
        return opened;
    }

    // The board shown at zoom with its point origin in the window's top-left corner, the visible
    // area told to the whiteboard as the board screen tells it.
    void show(WhiteboardCanvas* whiteboard, const QPointF& origin, double zoom)
    {
        view->setScale(zoom);
        view->setPosition(-origin * zoom);
        whiteboard->setVisibleAreaPos(origin);
        whiteboard->setVisibleAreaSize(QSizeF(windowSize) / zoom);
    }

    // Frames back to back for the given time, step(seconds since the start) before each; the
    // intervals in ms.
    template <typename Step>
    std::vector<double> runFor(double seconds, Step step)
    {
        const std::size_t first = clock->swaps().size();
        QEventLoop loop;
        QElapsedTimer elapsed;
        const auto next = [&] {
            const double t = elapsed.nsecsElapsed() / 1e9;
            if (t >= seconds) {
                loop.quit();
                return;
            }
            step(t);
            window.update();
        };
        const QMetaObject::Connection connection =
            QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, next, Qt::QueuedConnection);
        elapsed.start();
        next();
        loop.exec();
        QObject::disconnect(connection);
        const std::vector<qint64> swaps = clock->swaps();
        std::vector<double> intervals;
        for (std::size_t i = first + 1; i < swaps.size(); ++i)
            intervals.push_back((swaps[i] - swaps[i - 1]) / 1e6);
        return intervals;
    }

    // Pans and zooms continuously: the zoom goes 0.5 -> 1.5 -> 0.5 over the time while the centre
    // of the view circles the board's centre.
    std::vector<double> panAndZoom(double seconds)
    {
        WhiteboardCanvas* whiteboard = fixture.whiteboard();
        return runFor(seconds, [&](double t) {
            const double phase = 2 * M_PI * t / seconds;
            const double zoom = 1.0 - 0.5 * std::cos(phase);
            const QPointF centre = QPointF(boardSize.width() / 2, boardSize.height() / 2)
                + QPointF(900 * std::sin(phase), 450 * std::sin(2 * phase));
            show(whiteboard, centre - QPointF(windowSize.width(), windowSize.height()) / (2 * zoom), zoom);
        });
    }

    // A zoom in from the overview, held still once it ends: the frames of the zoom and of what
    // follows while the cache catches up with the settled zoom (seconds after the zoom ends), and
    // how often the cache rendered meanwhile.
    struct Settle
    {
        std::vector<double> frames;
        int refreshes = 0;
    };
    Settle zoomAndSettle(double zoomSeconds, double settleSeconds)
    {
        WhiteboardCanvas* whiteboard = fixture.whiteboard();
        BoardCache* cache = whiteboard->layers()->cache();
        const QPointF centre(boardSize.width() / 2, boardSize.height() / 2);
        const auto at = [&](double zoom) {
            show(whiteboard, centre - QPointF(windowSize.width(), windowSize.height()) / (2 * zoom), zoom);
        };
        at(0.5);
        for (int i = 0; i < 3; ++i)
            waitForFrame();
        const int refreshes = cache->refreshCount();
        Settle settle;
        settle.frames = runFor(zoomSeconds + settleSeconds, [&](double t) {
            at(0.5 + 0.7 * std::min(1.0, t / zoomSeconds));
        });
        settle.refreshes = cache->refreshCount() - refreshes;
        return settle;
    }

    void mouse(QEvent::Type type, const QPointF& at)
    {
        QMouseEvent event(type, at, at, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
};

// Figures of one board: opening it, memory, then 5 s of panning and zooming. Returns false when
// the board did not open.
inline bool boardFigures(Stage& stage, int shapes, const QString& prefix)
{
    const Stage::Opened opened = stage.open(shapes);
    if (!opened.ok) {
        std::fprintf(stderr, "the board of %d shapes did not open\n", shapes);
        return false;
    }
    print(prefix + QStringLiteral("open_after_answer"), opened.afterAnswerMs, "ms");
    print(prefix + QStringLiteral("open_after_request"), opened.afterRequestMs, "ms");
    print(prefix + QStringLiteral("first_frame_after_answer"), opened.firstFrameAfterAnswerMs, "ms");
    print(prefix + QStringLiteral("first_frame_after_request"), opened.firstFrameAfterRequestMs, "ms");
    print(prefix + QStringLiteral("first_frame_read"), opened.readMs, "ms");
    print(prefix + QStringLiteral("first_frame_feed"), opened.feedMs, "ms");
    print(prefix + QStringLiteral("first_frame_before_sync"), opened.beforeSyncMs, "ms");
    print(prefix + QStringLiteral("first_frame_sync"), opened.syncMs, "ms");
    print(prefix + QStringLiteral("first_frame_render"), opened.renderMs, "ms");
    // The same cache rendered again, for what the first render costs beyond any later one.
    const std::vector<double> again = stage.renderCacheAgain(3);
    if (again.empty()) {
        std::fprintf(stderr, "the cache of the board of %d shapes did not render again\n", shapes);
        return false;
    }
    print(prefix + QStringLiteral("cache_render_again"), BenchSupport::median(again), "ms");
    for (int i = 0; i < 3; ++i)
        stage.waitForFrame();
    const quint64 bytes = ProcessStatistics().workingSetBytes();
    print(prefix + QStringLiteral("rss"), megabytes(bytes), "MB");
    print(prefix + QStringLiteral("rss_per_1000_shapes"), megabytes(bytes - std::min(bytes, stage.emptyBytes)) * 1000.0 / shapes, "MB");
    const double seconds = 5;
    BoardCache* cache = stage.fixture.whiteboard()->layers()->cache();
    const int refreshes = cache->refreshCount();
    const std::vector<double> frames = stage.panAndZoom(seconds);
    print(prefix + QStringLiteral("pan_zoom_fps"), frames.size() / seconds, "fps");
    print(prefix + QStringLiteral("pan_zoom_p95"), percentile(frames, 0.95), "ms");
    print(prefix + QStringLiteral("pan_zoom_longest"), percentile(frames, 1.0), "ms");
    print(prefix + QStringLiteral("pan_zoom_cache_refreshes"), cache->refreshCount() - refreshes, "count");
    const Stage::Settle settle = stage.zoomAndSettle(1.0, 2.0);
    if (settle.frames.empty() || settle.refreshes == 0) {
        std::fprintf(stderr, "the zoom of the board of %d shapes was never rendered at its settled scale\n", shapes);
        return false;
    }
    print(prefix + QStringLiteral("zoom_settle_longest"), percentile(settle.frames, 1.0), "ms");
    print(prefix + QStringLiteral("zoom_settle_p95"), percentile(settle.frames, 0.95), "ms");
    return true;
}

} // namespace BoardOnScreen
