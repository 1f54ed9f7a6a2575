// A service that refuses every write: the canvas manager over a persistence of this process that
// answers each write with its refusal as a reply of its own on the event loop, on a board of
// 20,000 stored rectangles that the person moves one by one (50 moves a turn of the event loop).
// Every move is refused, queued, tried again after its delays (1 ms, doubling) and given up after
// its attempts. Printed as "name value unit":
//   the GUI thread's longest stall from the first move until the last write is given up, beside
//   the longest stall of an idle second (the machine's own share)
//   the time from the first move until the last write is given up (mostly the retries' delays,
//   which double up to a minute while the service refuses everything)
//   the writes given up, the requests sent, and whether the board ends with nothing unsaved
// "--writes N" moves N shapes instead. A run that does not end within its time (15 minutes) says so
// and ends non-zero.
#include "bench/BenchSupport.h"
#include "canvas/CanvasManager.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "tests/canvas/RefusingPersistence.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>

using namespace BenchSupport;
using namespace refusing;

namespace {

constexpr int kDefaultWrites = 20000;
constexpr int kMovesPerTurn = 50;
constexpr int kTimeLimitMs = 15 * 60 * 1000;

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    TestEnvironment::instance();
    int writes = kDefaultWrites;
    const QStringList arguments = app.arguments();
    if (const int at = arguments.indexOf(QStringLiteral("--writes")); at >= 0 && at + 1 < arguments.size())
        writes = arguments.at(at + 1).toInt();
    if (writes <= 0) {
        std::fprintf(stderr, "bench_refusedwrites: --writes needs a positive number\n");
        return 1;
    }

    RefusingPersistence persistence(writes);
    CanvasManager manager;
    manager.setPersistence(&persistence);
    manager.setRetryDelay(1);
    HubWorkspaceModel workspace;
    workspace.setUuid(QString::fromUtf8(kWorkspace));
    workspace.setTittle(QStringLiteral("Workspace"));
    workspace.setWidth(3840);
    workspace.setHeight(2160);
    HubBoardModel board;
    board.setUuid(QString::fromUtf8(kBoard));
    board.setPosition(1);
    workspace.addBoard(&board);
    workspace.setActiveBoardNumber(1);

    QSignalSpy loaded(&manager, &CanvasManager::progressBarFinished);
    manager.changeToActiveBoard(&workspace);
    if (!manager.whiteboard() || !runUntil([&] { return loaded.count() > 0; }, 120000)) {
        std::fprintf(stderr, "bench_refusedwrites: the board of %d rectangles did not load\n", writes);
        return 1;
    }

    int givenUp = 0;
    QObject::connect(&manager, &CanvasManager::writeFailed, &manager, [&givenUp] { ++givenUp; });
    QElapsedTimer clock;
    clock.start();
    StallMeter stalls(clock);
    const qint64 idleStall = stalls.idle();

    WhiteboardCanvas* whiteboard = manager.whiteboard();
    int moved = 0;
    QTimer mover;
    mover.setInterval(0);
    QObject::connect(&mover, &QTimer::timeout, &mover, [&] {
        for (int i = 0; i < kMovesPerTurn && moved < writes; ++i) {
            ++moved;
            const QUuid id(shapeId(moved));
            ShapeModel* model = whiteboard->getShapeModel(id);
            if (!model)
                continue;
            const QPointF place(model->position().x() + 100, 6);
            model->setPosition(place);
            whiteboard->engine()->reportShapeTransformed(id, ShapeTransform(place, 0, 1), true);
        }
        if (moved >= writes)
            mover.stop();
    });
    const qint64 started = clock.nsecsElapsed();
    stalls.start(started);
    mover.start();
    const bool ended = runUntil([&] { return moved >= writes && givenUp >= writes && !manager.unsaved(); }, kTimeLimitMs);
    const qint64 finished = clock.nsecsElapsed();
    const qint64 longest = stalls.stop();

    print(QStringLiteral("refusedwrites_%1_longest_stall").arg(writes), double(longest) / 1e6, "ms");
    print("refusedwrites_idle_longest_stall", double(idleStall) / 1e6, "ms");
    print(QStringLiteral("refusedwrites_%1_until_given_up").arg(writes), double(finished - started) / 1e6, "ms");
    print(QStringLiteral("refusedwrites_%1_given_up").arg(writes), givenUp, "writes", 0);
    print(QStringLiteral("refusedwrites_%1_requests").arg(writes), persistence.requests, "requests", 0);
    print(QStringLiteral("refusedwrites_%1_unsaved_at_end").arg(writes), manager.unsaved() ? 1 : 0, "boolean", 0);
    if (!ended) {
        std::fprintf(stderr, "bench_refusedwrites: %d of %d writes given up after %d s\n", givenUp, writes, kTimeLimitMs / 1000);
        return 1;
    }
    manager.setPersistence(nullptr);
    return 0;
}
