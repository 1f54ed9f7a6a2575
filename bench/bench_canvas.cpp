// The canvas's rectangle queries under a pointer: an eraser moving across boards of 1,000 and
// 10,000 mixed shapes (short moves, and long jumps whose gap the eraser fills), and a selection
// band drawn over the same boards (each move marks the shapes under the band; the release gathers
// them). The time of each move is measured around the canvas's own mouse handling; the median and
// the 95th percentile of each figure are printed as `name value unit`.

#include "bench/BenchSupport.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/WhiteboardCanvas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>

#include <cmath>
#include <vector>

using namespace BenchSupport;

namespace {

const QSizeF boardSize(3840, 2160);
// Sub-millisecond times: four decimals.
constexpr int decimals = 4;

void mouse(WhiteboardCanvas* canvas, QEvent::Type type, const QPointF& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas, &event);
}

// Milliseconds the canvas takes for one event.
double timed(WhiteboardCanvas* canvas, QEvent::Type type, const QPointF& at)
{
    QElapsedTimer timer;
    timer.start();
    mouse(canvas, type, at);
    return timer.nsecsElapsed() / 1e6;
}

struct Board
{
    explicit Board(int shapes)
    {
        window.resize(1920, 1080);
        canvas = new WhiteboardCanvas(window.contentItem());
        canvas->setSize(boardSize);
        canvas->setVisibleAreaSize(boardSize);
        for (ShapeModel* model : MixedBoard::models(shapes, boardSize))
            canvas->addShapeFromModel(model, false, true);
        // The first query places every shape in the canvas's index, as a board's first gesture does.
        canvas->shapesInRect(QRectF(0, 0, 1, 1), false);
    }
    ~Board()
    {
        delete canvas;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow window;
    WhiteboardCanvas* canvas = nullptr;
};

void eraser(int shapes)
{
    const QString suffix = QString::number(shapes);
    std::vector<double> moves;
    std::vector<double> jumps;
    int erased = 0;
    // Rows across the board, 12 px between moves as a finger moving fast gives them; the board is
    // made afresh for the long jumps so that both see the same shapes.
    {
        Board board(shapes);
        const int before = board.canvas->getShapesNumber();
        board.canvas->setCurrentShape(MoxelTypes::Eraser);
        for (double y = 100; y < boardSize.height(); y += 400) {
            mouse(board.canvas, QEvent::MouseButtonPress, QPointF(0, y));
            for (double x = 12; x < boardSize.width(); x += 12)
                moves.push_back(timed(board.canvas, QEvent::MouseMove, QPointF(x, y + 30 * std::sin(x / 200))));
            mouse(board.canvas, QEvent::MouseButtonRelease, QPointF(boardSize.width(), y));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        erased = before - board.canvas->getShapesNumber();
    }
    {
        Board board(shapes);
        board.canvas->setCurrentShape(MoxelTypes::Eraser);
        for (double y = 100; y < boardSize.height(); y += 400) {
            mouse(board.canvas, QEvent::MouseButtonPress, QPointF(0, y));
            for (double x = 480; x < boardSize.width(); x += 480)
                jumps.push_back(timed(board.canvas, QEvent::MouseMove, QPointF(x, y)));
            mouse(board.canvas, QEvent::MouseButtonRelease, QPointF(boardSize.width(), y));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    print("canvas_eraser_move_" + suffix + "_median", median(moves), "ms", decimals);
    print("canvas_eraser_move_" + suffix + "_p95", percentile(moves, 0.95), "ms", decimals);
    print("canvas_eraser_jump480_" + suffix + "_median", median(jumps), "ms", decimals);
    print("canvas_eraser_shapes_erased_" + suffix, erased, "shapes", decimals);
}

void band(int shapes)
{
    const QString suffix = QString::number(shapes);
    Board board(shapes);
    board.canvas->setCurrentShape(MoxelTypes::Selection);
    std::vector<double> moves;
    std::vector<double> releases;
    // Bands from a corner growing to a quarter of the board, five times over.
    for (int round = 0; round < 5; ++round) {
        const QPointF start(200 + 300 * round, 150 + 150 * round);
        mouse(board.canvas, QEvent::MouseButtonPress, start);
        for (int step = 1; step <= 120; ++step)
            moves.push_back(timed(board.canvas, QEvent::MouseMove, start + QPointF(8 * step, 4.5 * step)));
        releases.push_back(timed(board.canvas, QEvent::MouseButtonRelease, start + QPointF(960, 540)));
        // The next press clears the selection, as a user's next band does.
    }
    print("canvas_band_move_" + suffix + "_median", median(moves), "ms", decimals);
    print("canvas_band_move_" + suffix + "_p95", percentile(moves, 0.95), "ms", decimals);
    print("canvas_band_release_" + suffix + "_median", median(releases), "ms", decimals);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // Optional: one board size, and "eraser" or "band" alone.
    const QStringList args = app.arguments().mid(1);
    QList<int> sizes = { 1000, 10000 };
    if (!args.isEmpty() && args.first().toInt() > 0)
        sizes = { args.first().toInt() };
    const QString only = args.value(1);
    for (int shapes : sizes) {
        if (only.isEmpty() || only == QLatin1String("eraser"))
            eraser(shapes);
        if (only.isEmpty() || only == QLatin1String("band"))
            band(shapes);
    }
    return 0;
}
