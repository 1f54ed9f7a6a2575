// The whole program against the test peers, with a pen on a board of 1,000 mixed shapes: from a
// pointer move synthesised through XTest to the presented frame that first holds that point's ink
// (pen to pixel, p50 and p95 over three strokes of 600 points drawn at 120 points a second), and
// the GUI thread's processor time per point of those strokes above that of a frame without ink.
//
// The program runs in a child process of this one (ProgramUnderBench) and lands on a board of a
// new workspace. The board panel's "Add board" and the dialog's Add make a second board, which
// opens; the cloud stand-in then answers the first board with 1,000 mixed shapes (those of the
// render benchmarks), the panel's previous button switches to it and the zoom-out button shows
// the whole board (zoom 0.5). In the program, the ink probe (InkProbe) reads back, after each
// frame is rendered and before it is presented, the pixel where each point's ink ends, and stamps
// the points it finds with the frame's presentation; it also gives the GUI thread's processor
// time and the pointer moves taken at every presented frame. Both processes read CLOCK_MONOTONIC.
// The frame interval is the screen's (its refresh rate).
#include "bench/BenchSupport.h"
#include "bench/InkPath.h"
#include "bench/InkProbe.h"
#include "bench/MixedBoardItems.h"
#include "bench/ProgramDriver.h"
#include "bench/ProgramOnTwoBoards.h"
#include "bench/ProgramUnderBench.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineF>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

using BenchSupport::percentile;
using BenchSupport::print;

namespace {

const int itemCount = 1000;
const int strokes = 3;
// A pen that reports 120 points a second.
const qint64 moveIntervalNs = 1000000000 / 120;
// Where the strokes may go: clear of the toolbars at the sides and the panel below.
const QRect strokeArea(400, 260, 1100, 540);
// A pen pressed on a text box edits its text: a stroke starts this far from any.
const int clearOfText = 12;
// How long the board may take to come to rest after it was shown, and the p95 frame interval of
// a board at rest (frames back to back).
const int settleLimitMs = 300000;
const double restingFrameMs = 60;

void pause(int milliseconds)
{
    BenchSupport::runUntil([] { return false; }, milliseconds);
}

std::vector<InkProbe::Frame> framesOf(const QByteArray& line)
{
    std::vector<InkProbe::Frame> frames;
    for (const QByteArray& field : line.split(' ')) {
        const QList<QByteArray> values = field.split(':');
        if (values.size() == 3)
            frames.push_back({ values.at(0).toLongLong(), values.at(1).toLongLong(), values.at(2).toInt() });
    }
    return frames;
}

// What one stroke gave.
struct Stroke
{
    std::vector<double> latenciesMs;
    // Split at the move's arrival in the window: the X server and Qt's delivery, then the program.
    std::vector<double> deliveryMs;
    std::vector<double> inProgramMs;
    int arrivals = 0;
    int leftOut = 0;
    int missed = 0;
    // The GUI thread over the stroke: processor time, frames presented, pointer moves taken, and
    // per frame with moves, the time above an idle frame per move.
    double guiCpuUs = 0;
    int frames = 0;
    int moves = 0;
    std::vector<double> perMoveAboveIdleUs;
    double refreshHz = 0;
};

// Sleeps until the given CLOCK_MONOTONIC time.
void sleepUntil(qint64 ns)
{
    timespec until { time_t(ns / 1000000000), long(ns % 1000000000) };
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

bool drawStroke(ProgramDriver& program, SyntheticPointer& pointer, const QPointF& centre, double idlePerFrameUs, Stroke* stroke)
{
    InkPath::Shape shape;
    shape.centre = centre;
    const QVector<QPointF> path = InkPath::points(shape);
    const QByteArray arm = "ink " + QByteArray::number(shape.centre.x()) + ' ' + QByteArray::number(shape.centre.y()) + ' '
        + QByteArray::number(shape.points) + ' ' + QByteArray::number(shape.step) + ' '
        + QByteArray::number(shape.turnSpacing) + ' ' + QByteArray::number(shape.innerRadius);
    const QByteArray ready = program.ask(arm, "INK_READY ");
    if (ready.isNull() || ready.contains("none"))
        return false;
    stroke->refreshHz = ready.toDouble();
    pointer.moveTo(path.first().toPoint());
    pause(100);
    pointer.press(true);
    // The moves at the pen's pace, each at its time; the time of each as it was sent.
    std::vector<qint64> sent(std::size_t(path.size()), -1);
    qint64 next = InkProbe::monotonicNs() + 50000000;
    for (int n = 1; n < path.size(); ++n) {
        sleepUntil(next);
        sent[std::size_t(n)] = InkProbe::monotonicNs();
        pointer.moveTo(path.at(n).toPoint());
        next += moveIntervalNs;
    }
    const qint64 lastMove = InkProbe::monotonicNs();
    pause(300);
    pointer.press(false);
    pause(1000);

    const int answersFrom = program.output().size();
    const QByteArray shown = program.ask("ink-end", "INK_SHOWN");
    const QByteArray leftOut = program.waitForLine("INK_LEFT_OUT ", answersFrom);
    const QByteArray frameLine = program.waitForLine("INK_FRAMES", answersFrom);
    const QByteArray arrivalLine = program.waitForLine("INK_MOVES", answersFrom);
    if (shown.isNull() || leftOut.isNull() || frameLine.isNull() || arrivalLine.isNull())
        return false;
    // The moves reach the window in the order they were sent, each once: the n-th to arrive is
    // point n.
    std::vector<qint64> arrived(std::size_t(path.size()), -1);
    const QList<QByteArray> arrivals = arrivalLine.trimmed().split(' ');
    for (int n = 1; n < path.size() && n - 1 < arrivals.size(); ++n)
        arrived[std::size_t(n)] = arrivals.at(n - 1).toLongLong();
    std::vector<qint64> shownAt(std::size_t(path.size()), -1);
    for (const QByteArray& field : shown.split(' ')) {
        const QList<QByteArray> values = field.split(':');
        const int n = values.value(0).toInt();
        if (values.size() == 2 && n >= 1 && n < path.size())
            shownAt[std::size_t(n)] = values.at(1).toLongLong();
    }
    stroke->leftOut = leftOut.trimmed().toInt();
    for (int n = 1; n < path.size(); ++n) {
        if (shownAt[std::size_t(n)] < 0)
            continue;
        stroke->latenciesMs.push_back((shownAt[std::size_t(n)] - sent[std::size_t(n)]) / 1e6);
        if (arrived[std::size_t(n)] > 0) {
            stroke->deliveryMs.push_back((arrived[std::size_t(n)] - sent[std::size_t(n)]) / 1e6);
            stroke->inProgramMs.push_back((shownAt[std::size_t(n)] - arrived[std::size_t(n)]) / 1e6);
        }
    }
    stroke->arrivals = arrivals.size();
    stroke->missed = path.size() - 1 - int(stroke->latenciesMs.size()) - stroke->leftOut;

    // The frames from the first move until the last move's ink had time to show.
    const std::vector<InkProbe::Frame> frames = framesOf(frameLine);
    const qint64 from = sent[1];
    const qint64 to = lastMove + 200000000;
    const InkProbe::Frame* before = nullptr;
    const InkProbe::Frame* last = nullptr;
    for (const InkProbe::Frame& frame : frames) {
        if (frame.presentedNs < from) {
            before = &frame;
            continue;
        }
        if (frame.presentedNs > to)
            break;
        if (before) {
            const InkProbe::Frame& previous = last ? *last : *before;
            const int moves = frame.moves - previous.moves;
            if (moves > 0)
                stroke->perMoveAboveIdleUs.push_back(((frame.guiCpuNs - previous.guiCpuNs) / 1e3 - idlePerFrameUs) / moves);
        }
        last = &frame;
        ++stroke->frames;
    }
    if (!before || !last)
        return false;
    stroke->guiCpuUs = (last->guiCpuNs - before->guiCpuNs) / 1e3;
    stroke->moves = last->moves - before->moves;
    return !stroke->latenciesMs.empty() && stroke->moves > 0;
}

int runDriver(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ProgramOnTwoBoards session("bench_programink");
    if (!session.start(QStringLiteral("300002"), QStringLiteral("Ink Hub")))
        return 1;
    ProgramDriver& program = session.program();
    SyntheticPointer& pointer = session.pointer();
    const QStringList& first = session.firstBoard();
    session.answerFirstBoard(MixedBoardItems::serviceItems(itemCount, first.at(0), first.at(1), QSizeF(3840, 2160)));
    pause(1000);
    pointer.click(ProgramScreens::previousBoardButton);
    if (!program.waitForShown(3, 60000))
        return session.fail("the board of many shapes was not shown");
    const qint64 boardShown = InkProbe::monotonicNs();
    if (program.shownBoards().constLast().second != itemCount)
        return session.fail("the board shown does not hold the shapes");
    // The whole board in view.
    for (int i = 0; i < 2; ++i) {
        const QPoint zoomOut = program.where("bottomToolbar.zoomOutButton");
        if (zoomOut.isNull())
            return session.fail("no zoom-out button");
        pointer.click(zoomOut);
        pause(800);
    }
    program.ask("tick off", "STALLS ");

    // The board is at rest once a second of frames back to back goes by at a frame's pace: until
    // then the interface is still making the shapes' touch areas, and every frame that adds some
    // draws the board's cache again.
    std::vector<InkProbe::Frame> idle;
    double settledAfterMs = -1;
    while (InkProbe::monotonicNs() - boardShown < qint64(settleLimitMs) * 1000000) {
        idle = framesOf(program.ask("idle 1000", "IDLE_FRAMES", 60000));
        std::vector<double> intervals;
        for (std::size_t i = 1; i < idle.size(); ++i)
            intervals.push_back((idle[i].presentedNs - idle[i - 1].presentedNs) / 1e6);
        if (intervals.size() >= 10 && percentile(intervals, 0.95) < restingFrameMs) {
            settledAfterMs = (InkProbe::monotonicNs() - boardShown) / 1e6;
            break;
        }
    }
    if (settledAfterMs < 0)
        return session.fail("the board did not come to rest");
    std::fprintf(stderr, "bench_programink: the board came to rest %.0f ms after it was shown\n", settledAfterMs);
    idle = framesOf(program.ask("idle 4000", "IDLE_FRAMES", 30000));
    if (idle.size() < 10)
        return session.fail("no frames without ink");
    std::vector<double> idleFrameUs;
    for (std::size_t i = 1; i < idle.size(); ++i)
        idleFrameUs.push_back((idle[i].guiCpuNs - idle[i - 1].guiCpuNs) / 1e3);
    const double idlePerFrameUs = (idle.back().guiCpuNs - idle.front().guiCpuNs) / 1e3 / double(idle.size() - 1);

    std::vector<double> latencies, delivery, inProgram, perMove;
    int leftOut = 0, missed = 0, frames = 0, moves = 0;
    double guiCpuUs = 0;
    double refreshHz = 0;
    // A stroke starts on the board itself, where no text box takes the press.
    QVector<QRect> texts;
    for (const QByteArray& field : program.ask("areas textArea", "AREAS").split(' ')) {
        const QList<QByteArray> values = field.split(',');
        if (values.size() == 4)
            texts.append(QRect(values.at(0).toInt(), values.at(1).toInt(), values.at(2).toInt(), values.at(3).toInt())
                             .adjusted(-clearOfText, -clearOfText, clearOfText, clearOfText));
    }
    // Strokes apart, each where its first point is clear of text, from the top left on.
    QVector<QPointF> centres;
    const QVector<QPointF> path = InkPath::points(InkPath::Shape());
    double reach = 0;
    for (const QPointF& p : path)
        reach = std::max(reach, QLineF(p, InkPath::Shape().centre).length());
    for (int y = strokeArea.top(); y <= strokeArea.bottom() && centres.size() < strokes; y += 20) {
        for (int x = strokeArea.left(); x <= strokeArea.right() && centres.size() < strokes; x += 20) {
            const QPointF centre(x, y);
            const QPoint start = (path.first() - InkPath::Shape().centre + centre).toPoint();
            const bool clear = std::none_of(texts.cbegin(), texts.cend(), [&](const QRect& text) { return text.contains(start); });
            const bool apart = std::all_of(centres.cbegin(), centres.cend(),
                                           [&](const QPointF& other) { return QLineF(other, centre).length() > 2 * reach + 20; });
            if (clear && apart)
                centres.append(centre);
        }
    }
    if (centres.size() < strokes)
        return session.fail("no place to start the strokes clear of text boxes");
    for (int n = 0; n < strokes; ++n) {
        Stroke stroke;
        if (!drawStroke(program, pointer, centres.at(n), idlePerFrameUs, &stroke))
            return session.fail("a stroke's ink was not seen");
        latencies.insert(latencies.end(), stroke.latenciesMs.begin(), stroke.latenciesMs.end());
        delivery.insert(delivery.end(), stroke.deliveryMs.begin(), stroke.deliveryMs.end());
        inProgram.insert(inProgram.end(), stroke.inProgramMs.begin(), stroke.inProgramMs.end());
        if (stroke.arrivals != InkPath::Shape().points - 1)
            return session.fail("the moves did not all reach the window once each");
        perMove.insert(perMove.end(), stroke.perMoveAboveIdleUs.begin(), stroke.perMoveAboveIdleUs.end());
        leftOut += stroke.leftOut;
        missed += stroke.missed;
        frames += stroke.frames;
        moves += stroke.moves;
        guiCpuUs += stroke.guiCpuUs;
        refreshHz = stroke.refreshHz;
        pause(1500);
    }
    program.stop();

    print("program_ink_frame_interval", refreshHz > 0 ? 1000.0 / refreshHz : -1, "ms");
    print("program_ink_board_at_rest_after_shown", settledAfterMs, "ms");
    print("program_ink_pen_to_pixel_p50", percentile(latencies, 0.5), "ms");
    print("program_ink_pen_to_pixel_p95", percentile(latencies, 0.95), "ms");
    print("program_ink_move_to_window_p50", percentile(delivery, 0.5), "ms");
    print("program_ink_move_to_window_p95", percentile(delivery, 0.95), "ms");
    print("program_ink_window_to_pixel_p50", percentile(inProgram, 0.5), "ms");
    print("program_ink_window_to_pixel_p95", percentile(inProgram, 0.95), "ms");
    print("program_ink_pen_to_pixel_points", double(latencies.size()), "count");
    print("program_ink_pen_to_pixel_points_left_out", leftOut, "count");
    print("program_ink_pen_to_pixel_points_not_seen", missed, "count");
    print("program_ink_frames_per_move", double(frames) / std::max(1, moves), "ratio");
    print("program_ink_gui_cpu_per_frame_without_ink", idlePerFrameUs, "us");
    print("program_ink_gui_cpu_per_frame_without_ink_p50", percentile(idleFrameUs, 0.5), "us");
    print("program_ink_gui_cpu_per_frame_without_ink_p95", percentile(idleFrameUs, 0.95), "us");
    print("program_ink_gui_cpu_per_point", guiCpuUs / std::max(1, moves), "us");
    print("program_ink_gui_cpu_per_point_above_idle", (guiCpuUs - frames * idlePerFrameUs) / std::max(1, moves), "us");
    print("program_ink_gui_cpu_per_point_above_idle_p50", percentile(perMove, 0.5), "us");
    print("program_ink_gui_cpu_per_point_above_idle_p95", percentile(perMove, 0.95), "us");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ProgramUnderBench::isChild())
        return ProgramUnderBench::run(argc, argv);
    return runDriver(argc, argv);
}
