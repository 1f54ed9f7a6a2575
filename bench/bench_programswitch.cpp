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
#include "bench/ProgramOnTwoBoards.h"
#include "bench/ProgramUnderBench.h"
#include "tests/ui/ProgramScreens.h"
#include "canvas/models/CanvasItem.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <unistd.h>

namespace {

const int itemCount = 1000;
const int runs = 3;

// The board's items at the service: rectangles in rows across the board.
QJsonArray boardItems(const QString& workspace, const QString& board, int count)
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
    return items;
}

int runDriver(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ProgramOnTwoBoards session("bench_programswitch");
    if (!session.start(QStringLiteral("300001"), QStringLiteral("Bench Hub")))
        return 1;
    ProgramDriver& program = session.program();
    SyntheticPointer& pointer = session.pointer();
    const QStringList& first = session.firstBoard();
    session.answerFirstBoard(boardItems(first.at(0), first.at(1), itemCount));

    QVector<double> switchMs, longest, over16, over50;
    QVector<double> leaveLongest, leaveOver16, leaveOver50;
    for (int run = 0; run < runs; ++run) {
        BenchSupport::runUntil([] { return false; }, 1000);
        const int shown = program.shownBoards().size();
        program.stalls();
        pointer.click(ProgramScreens::previousBoardButton);
        // From the release, on which the button acts; the click's own pauses are the hand's.
        QElapsedTimer clock;
        clock.start();
        if (!program.waitForShown(shown + 1, 60000))
            return session.fail("the board of many items was not shown");
        const double elapsed = clock.nsecsElapsed() / 1e6;
        // The stalls up to a while after: work that the switch leaves for later frames counts too.
        BenchSupport::runUntil([] { return false; }, 2000);
        const ProgramDriver::Stalls stalls = program.stalls();
        const QPair<QString, int> board = program.shownBoards().constLast();
        if (board.first != first.at(1) || board.second != itemCount || stalls.over16 < 0)
            return session.fail("the switch did not show the board of many items");
        switchMs.append(elapsed);
        longest.append(stalls.longestMs);
        over16.append(stalls.over16);
        over50.append(stalls.over50);
        BenchSupport::runUntil([] { return false; }, 1000);
        program.stalls();
        pointer.click(ProgramScreens::nextBoardButton);
        if (!program.waitForShown(shown + 2, 60000))
            return session.fail("the empty board was not shown again");
        // Leaving the board: its shapes are freed meanwhile.
        BenchSupport::runUntil([] { return false; }, 2000);
        const ProgramDriver::Stalls leaving = program.stalls();
        if (leaving.over16 < 0)
            return session.fail("no stalls were reported for leaving the board");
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
