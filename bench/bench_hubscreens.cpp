// Frame times of two hub screens on this machine's renderer, in a 1920 x 1080 window: the board
// strip sliding open and closed (20 boards), and the saved sessions grid scrolled from top to
// bottom over 1,000 sessions in the program's own list and filter, beside an empty window's
// frames (the renderer's floor). Each frame time is the gap between two frames shown while the
// motion runs; median and 95th percentile are printed.
#include "bench/BenchSupport.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "hub/HubConnectionManager.h"
#include "hub/HubWorkspaceModelList.h"
#include "hub/WorkspacesFilterProxyModel.h"
#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <atomic>

namespace {

// Gaps between the frames shown while running() holds.
struct FrameClock
{
    QElapsedTimer clock;
    // Written by the direct slot in whichever thread emits frameSwapped and read by the GUI
    // thread, hence atomic. Zero means that no frame has been shown yet, which the benchmarks wait
    // on before they record.
    std::atomic<qint64> lastSwap { 0 };
    // In milliseconds. start() does not clear it, so several recordings on one window add up to
    // one sample.
    QVector<double> gaps;
    bool recording = false;
    qint64 previous = 0;

    explicit FrameClock(QQuickWindow& window)
    {
        clock.start();
        // The direct connection stamps the time in the emitting thread at the moment of the swap,
        // so waiting in the GUI thread's event queue does not count towards a frame.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { lastSwap = clock.nsecsElapsed(); },
                         Qt::DirectConnection);
        // Queued to the window's thread, so recording, previous and gaps are touched by that
        // thread alone and need no lock.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            const qint64 now = lastSwap;
            // The first frame after start() only sets previous, as a gap needs two frames. Stamps
            // of 100,000,000 and 116,700,000 ns give 16.7 ms.
            if (recording && previous)
                gaps.append((now - previous) / 1e6);
            previous = now;
        }, Qt::QueuedConnection);
    }

    void start()
    {
        // Forgets the last frame before the pause, or the idle time between two recordings would
        // count as one long gap.
        previous = 0;
        recording = true;
    }

    void stop() { recording = false; }
};

// Returns null after printing the QML errors if the component cannot be created. setParentItem()
// sets only the visual parent, so the caller owns the item and deletes it.
QQuickItem* load(QQuickView& view, const QString& url)
{
    QQmlComponent component(view.engine(), QUrl(url));
    QObject* object = component.create(view.rootContext());
    if (!object) {
        qCritical("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    auto* item = qobject_cast<QQuickItem*>(object);
    item->setParentItem(view.contentItem());
    return item;
}

void report(const char* name, const QVector<double>& gaps)
{
    const QByteArray base(name);
    BenchSupport::print((base + "_frames").constData(), gaps.size(), "count");
    BenchSupport::print((base + "_median").constData(), BenchSupport::percentile(gaps, 0.5), "ms");
    BenchSupport::print((base + "_p95").constData(), BenchSupport::percentile(gaps, 0.95), "ms");
}

void boardStripSlide()
{
    HubWorkspaceModel workspace;
    workspace.setUuid(QStringLiteral("ws-bench"));
    for (int i = 1; i <= 20; ++i) {
        HubBoardModel board;
        board.setUuid(QStringLiteral("board-%1").arg(i));
        board.setName(QStringLiteral("Board %1").arg(i));
        board.setPosition(i);
        workspace.addBoard(&board);
    }
    workspace.setActiveBoardNumber(1);

    QQuickView view;
    view.resize(1920, 1080);
    view.setColor(QColor(0x26, 0x2a, 0x3b));
    FrameClock frames(view);
    view.show();
    QQuickItem* list = load(view, QStringLiteral("qrc:/qml-hub-board/HubBoardList.qml"));
    if (!list)
        return;
    list->setX(460);
    // The closed position is the window's height, just below its bottom edge; opened, the strip
    // stands 228 px higher.
    list->setProperty("yClosed", 1080);
    list->setProperty("yOpened", 852);
    list->setProperty("workspaceModel", QVariant::fromValue<QObject*>(&workspace));
    BenchSupport::runUntil([&] { return frames.lastSwap > 0; });

    // The eight rounds of opening and closing go into one sample, since one slide gives few
    // frames.
    for (int round = 0; round < 8; ++round) {
        frames.start();
        QMetaObject::invokeMethod(list, "open");
        // y is a floating-point value, so arrival is taken as within half a pixel. The end of
        // closing is told by the strip hiding itself instead.
        BenchSupport::runUntil([&] { return qAbs(list->y() - 852) < 0.5; });
        QMetaObject::invokeMethod(list, "close");
        BenchSupport::runUntil([&] { return !list->isVisible(); });
        frames.stop();
    }
    report("hubscreens_board_strip_slide_frame", frames.gaps);
    delete list;
}

void sessionsScroll()
{
    HubWorkspaceModelList sessions;
    WorkspacesFilterProxyModel filter(QStringLiteral("1234567"));
    filter.setSourceModel(&sessions);
    filter.setSortRole(HubWorkspaceModelList::LastModificationTsRole);
    filter.setSortOrder(true);
    for (int i = 0; i < 1000; ++i) {
        HubWorkspaceModel workspace;
        workspace.setUuid(QStringLiteral("ws-%1").arg(i));
        workspace.setTittle(QStringLiteral("Session %1").arg(i));
        workspace.setDraft(false);
        // Every third session, from 0 to 999, gets another owner: 334 of them, against 666 with
        // the id given to the filter.
        workspace.setOwnerId(i % 3 ? QStringLiteral("1234567") : QStringLiteral("7654321"));
        workspace.setCreationTs(1600000000000LL + i * 60000LL);
        // Runs against the creation times: session 0 is the first created and the last modified,
        // each next one a minute earlier.
        workspace.setLastModificationTs(1650000000000LL - i * 60000LL);
        sessions.addWorkspace(workspace);
    }

    QQuickView view;
    view.resize(1920, 1080);
    // Set before load(), so that the screen's bindings find the model when they are first
    // evaluated.
    view.rootContext()->setContextProperty(QStringLiteral("WORKSPACES_LIST_MODEL"), &filter);
    FrameClock frames(view);
    view.show();
    QQuickItem* screen = load(view, QStringLiteral("qrc:/qml-hub-workspaces/HubWorkspacesScreen.qml"));
    if (!screen)
        return;
    screen->setSize(QSizeF(1920, 1080));
    auto* grid = screen->property("grid").value<QQuickItem*>();
    BenchSupport::runUntil([&] { return frames.lastSwap > 0; });

    // A steady scroll of 60 px a frame from the top to the bottom, as fast as frames come.
    const qreal end = grid->property("contentHeight").toReal() - grid->height();
    // Each frame shown moves the content, which in turn calls for the next frame. The clamp makes
    // the last step land exactly on end, the value that the wait below looks for.
    QObject::connect(&view, &QQuickWindow::frameSwapped, grid, [grid, end] {
        const qreal y = grid->property("contentY").toReal();
        if (y < end)
            grid->setProperty("contentY", std::min(end, y + 60));
    }, Qt::QueuedConnection);
    frames.start();
    // This first change sets the chain going: contentY runs 1, 61, 121 and so on.
    grid->setProperty("contentY", 1);
    view.update();
    BenchSupport::runUntil([&] { return grid->property("contentY").toReal() >= end; }, 600000);
    frames.stop();
    BenchSupport::print("hubscreens_sessions_rows", filter.rowCount(), "count");
    report("hubscreens_sessions_scroll_frame", frames.gaps);
    delete screen;
}

// The floor that this machine's renderer sets: a full white window whose only change each frame
// is a small square moving, drawn as often as frames come.
void emptyWindow()
{
    QQuickView view;
    view.resize(1920, 1080);
    view.setColor(Qt::white);
    FrameClock frames(view);
    view.show();
    QQmlComponent component(view.engine());
    component.setData("import QtQuick 2.15; Rectangle { color: \"#2c2c38\"; width: 40; height: 40 }", QUrl());
    auto* square = qobject_cast<QQuickItem*>(component.create(view.rootContext()));
    square->setParentItem(view.contentItem());
    BenchSupport::runUntil([&] { return frames.lastSwap > 0; });
    // 1880 is the window's width less the square's 40 px, so it stays in full view: x goes 1, 5,
    // up to 1877, then 1881 wraps to 1. It differs at each step, so there is always something new
    // to draw.
    QObject::connect(&view, &QQuickWindow::frameSwapped, square, [square] { square->setX(int(square->x() + 4) % 1880); },
                     Qt::QueuedConnection);
    frames.start();
    square->setX(1);
    BenchSupport::runUntil([&] { return frames.gaps.size() >= 300; }, 600000);
    frames.stop();
    report("hubscreens_empty_window_frame", frames.gaps);
    delete square;
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    // The QML types have to be registered before a screen that imports them is loaded.
    HubConnectionManager::registerQmlType();
    emptyWindow();
    boardStripSlide();
    sessionsScroll();
    return 0;
}
