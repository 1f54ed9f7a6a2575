// The whole program against the test peers: a board switch to a board of 1,000 items, from the
// release of the board panel's previous button to that board shown with its last shape, and the
// GUI thread's stalls over 16 and 50 ms from the release until 2 s after the board was shown; then
// the stalls of the switch that leaves it, from the release of the next button until 2 s after
// the empty board was shown. Three switches each way; medians.
//
// The program runs in a child process of this one (ProgramUnderBench) and lands on a board of a
// new workspace. The board panel's "Add board" and the dialog's Add make a second board, which
// opens. The cloud stand-in then answers the first board with 1,000 rectangles; the panel's
// previous button switches to it and its next button back to the empty board between runs.
#include "bench/BenchSupport.h"
#include "bench/ProgramDriver.h"
#include "bench/ProgramUnderBench.h"
#include "tests/common/ProgramFixture.h"
#include "canvas/models/CanvasItem.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

const int itemCount = 1000;
const int runs = 3;
// The board panel under the board (previous, next, add) and the add-board dialog's Add, on a
// 1920 x 1080 screen.
const QPoint previousBoardButton(874, 1008);
const QPoint nextBoardButton(1018, 1008);
const QPoint addBoardButton(1097, 1008);
const QPoint addBoardDialogAdd(1088, 617);

// The board's record at the service, with its items: rectangles in rows across the board.
QJsonObject boardOf(const QString& workspace, const QString& board, int count)
{
    QJsonArray items;
    for (int n = 1; n <= count; ++n) {
        const QString uuid = QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0'));
        const QJsonObject shape { { "uuid", uuid },
                                  { "type", 2 },
                                  { "position", QJsonObject { { "x", 100 + (n % 40) * 90 }, { "y", 100 + (n / 40) * 70 } } },
                                  { "size", QJsonObject { { "width", 70 }, { "height", 50 } } } };
        items.append(QJsonObject { { "uuid", uuid },
                                   { "content", CanvasItem::contentText(workspace, board, shape) },
                                   { "creationTs", 1000 + n },
                                   { "lastModificationTs", 1000 + n } });
    }
    return QJsonObject { { "uuid", board }, { "title", "Board 1" }, { "description", "" }, { "creationTs", 1 },
                         { "lastModificationTs", 1 }, { "pageOrder", 1 }, { "thumbnailInfo", QJsonValue() },
                         { "connectedHubs", QJsonArray() }, { "items", items },
                         { "undoRedoStatus", QJsonObject { { "undoEnabled", false }, { "redoEnabled", false } } } };
}

int fail(const char* what, ProgramDriver& program)
{
    std::fprintf(stderr, "bench_programswitch: %s\n%s\n", what, program.output().right(3000).constData());
    program.stop();
    return 1;
}

int runDriver(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ProgramFixture fixture;
    QString error;
    if (!fixture.start(&error)) {
        std::fprintf(stderr, "bench_programswitch: the peers did not start: %s\n", qPrintable(error));
        return 1;
    }
    HubPeers& peers = fixture.peers();
    const TestHubAccount hub = peers.addHub(QStringLiteral("300001"), QStringLiteral("Bench Hub"));
    QTemporaryDir world;
    ProgramRunner runner(world.path());
    fixture.writeSettings(hub, runner);
    const QProcessEnvironment environment = ProgramDriver::childEnvironment(runner);

    ProgramDriver program;
    if (!program.start(environment))
        return fail("the program did not start", program);
    if (!program.waitForShown(1, 90000))
        return fail("no drawable board", program);
    const QStringList first = ProgramDriver::lastBoardAsked(peers.cloud());
    if (first.size() != 2)
        return fail("the first board was not asked for", program);

    SyntheticPointer pointer;
    if (!pointer.isOpen())
        return fail("no display for the pointer", program);
    BenchSupport::runUntil([] { return false; }, 1000);
    pointer.click(addBoardButton);
    BenchSupport::runUntil([] { return false; }, 1500);
    pointer.click(addBoardDialogAdd);
    if (!program.waitForShown(2, 30000))
        return fail("the added board was not shown", program);
    peers.cloud().script(QJsonObject { { "method", "GET" },
                                       { "pathPrefix", QStringLiteral("/sec/hub/workspaces/%1/boards/%2").arg(first.at(0), first.at(1)) },
                                       { "status", 200 },
                                       { "times", -1 },
                                       { "json", boardOf(first.at(0), first.at(1), itemCount) } });

    QVector<double> switchMs, longest, over16, over50;
    QVector<double> leaveLongest, leaveOver16, leaveOver50;
    for (int run = 0; run < runs; ++run) {
        BenchSupport::runUntil([] { return false; }, 1000);
        const int shown = program.shownBoards().size();
        program.stalls();
        pointer.click(previousBoardButton);
        // From the release, on which the button acts; the click's own pauses are the hand's.
        QElapsedTimer clock;
        clock.start();
        if (!program.waitForShown(shown + 1, 60000))
            return fail("the board of many items was not shown", program);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        // The stalls up to a while after: work that the switch leaves for later frames counts too.
        BenchSupport::runUntil([] { return false; }, 2000);
        const ProgramDriver::Stalls stalls = program.stalls();
        const QPair<QString, int> board = program.shownBoards().constLast();
        if (board.first != first.at(1) || board.second != itemCount || stalls.over16 < 0)
            return fail("the switch did not show the board of many items", program);
        switchMs.append(elapsed);
        longest.append(stalls.longestMs);
        over16.append(stalls.over16);
        over50.append(stalls.over50);
        BenchSupport::runUntil([] { return false; }, 1000);
        program.stalls();
        pointer.click(nextBoardButton);
        if (!program.waitForShown(shown + 2, 60000))
            return fail("the empty board was not shown again", program);
        // Leaving the board: its shapes are freed meanwhile.
        BenchSupport::runUntil([] { return false; }, 2000);
        const ProgramDriver::Stalls leaving = program.stalls();
        if (leaving.over16 < 0)
            return fail("no stalls were reported for leaving the board", program);
        leaveLongest.append(leaving.longestMs);
        leaveOver16.append(leaving.over16);
        leaveOver50.append(leaving.over50);
    }
    program.stop();
    const QString prefix = QStringLiteral("program_switch_to_%1_items_").arg(itemCount);
    BenchSupport::print(prefix + QStringLiteral("last_shape_shown"), BenchSupport::percentile(switchMs, 0.5), "ms");
    BenchSupport::print(prefix + QStringLiteral("longest_gui_stall"), BenchSupport::percentile(longest, 0.5), "ms");
    BenchSupport::print(prefix + QStringLiteral("gui_stalls_over_16ms"), BenchSupport::percentile(over16, 0.5), "count");
    BenchSupport::print(prefix + QStringLiteral("gui_stalls_over_50ms"), BenchSupport::percentile(over50, 0.5), "count");
    const QString leaving = QStringLiteral("program_switch_from_%1_items_").arg(itemCount);
    BenchSupport::print(leaving + QStringLiteral("longest_gui_stall"), BenchSupport::percentile(leaveLongest, 0.5), "ms");
    BenchSupport::print(leaving + QStringLiteral("gui_stalls_over_16ms"), BenchSupport::percentile(leaveOver16, 0.5), "count");
    BenchSupport::print(leaving + QStringLiteral("gui_stalls_over_50ms"), BenchSupport::percentile(leaveOver50, 0.5), "count");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ProgramUnderBench::isChild())
        return ProgramUnderBench::run(argc, argv);
    return runDriver(argc, argv);
}
