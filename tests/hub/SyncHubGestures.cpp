// What a person does to the board through the hub's gestures and tools: drags, groups, strokes,
// erasures, selections and the pictures they add.

#include "tests/hub/SyncHub.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/tools/MoveTool.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

using synchub::colorOf;
using synchub::now;

// Without a switchTo the step is empty and the drag runs to its end. Otherwise the returned step
// is asked at the steps of the drag; true lets the hand go on, false stops it once the switch has
// been asked for. m_opened is read when the step comes, not when it is built, so a board opened in
// between counts.
BoardHand::Step SyncHub::_switchStep(const QJsonObject& command)
{
    if (!command.contains("switchTo"))
        return {};
    const QString board = command.value("switchTo").toString();
    const int at = command.value("switchAt").toInt(2);
    return [this, board, at](int step) {
        // A tap on the thumbnail of the board on show switches nothing: the hand goes on.
        if (step != at || board == m_opened)
            return true;
        // Written before the switch, while m_opened still names the board being left.
        _write({ { "heldAcross", board }, { "from", m_opened }, { "at", now() } }, m_gestureSeq);
        _switch(board);
        return false;
    };
}

void SyncHub::_stroke(WhiteboardCanvas& whiteboard, const QJsonObject& command)
{
    const QPointF from(command.value("x").toDouble(), command.value("y").toDouble());
    const QPointF to = from + QPointF(command.value("dx").toDouble(), command.value("dy").toDouble());
    BoardHand::Step step;
    const bool leaving = command.contains("leaveAt");
    const int away = command.value("away").toInt();
    // Shared by the step and the end callback, which both outlive this function. The step sets it
    // when it leaves, so the end callback does not leave a second time.
    auto left = std::make_shared<bool>(false);
    if (leaving) {
        const int at = command.value("leaveAt").toInt();
        step = [this, at, away, left](int n) {
            if (n != at)
                return true;
            *left = true;
            _leave(away);
            return false;
        };
    }
    _startGesture();
    // Kept by value because m_opened may name another board, or none, when the stroke ends.
    // _gestureEnded fills in a board only where the result has none, so this one stands.
    const QString board = m_opened;
    m_hand.stroke(whiteboard, from, to, qMax(40, command.value("ms").toInt()), command.value("steps").toInt(10), step,
                  [this, board, leaving, away, left](const QJsonObject& result) {
                      QJsonObject event = result;
                      event.insert("board", board);
                      _gestureEnded(event);
                      // The board went before the step of the leave: the person leaves all
                      // the same, unless the connections went with it.
                      if (leaving && !*left && !m_lost && !m_away)
                          _leave(away);
                  });
}

void SyncHub::_group(WhiteboardCanvas& whiteboard, const QJsonObject& command)
{
    const QString op = command.value("op").toString();
    QList<IShape*> shapes = BoardHand::bandable(whiteboard);
    // Shapes the band is not to be drawn around (another group's): it may still catch them.
    const QJsonArray avoid = command.value("avoid").toArray();
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(),
                                [&avoid](IShape* shape) { return avoid.contains(QString::fromUtf8(shape->id())); }),
                 shapes.end());
    if (shapes.size() < 2)
        return _skip(op, "fewer than two shapes to take");
    // The remainder keeps any pick inside the list: with 3 shapes, a pick of 7 or -7 takes index
    // 1.
    IShape* first = shapes.at(qAbs(command.value("pick").toInt()) % shapes.size());
    IShape* nearest = nullptr;
    double distance = 0;
    const QPointF middle = BoardHand::middleOf(whiteboard, first);
    for (IShape* other : shapes) {
        const QPointF d = BoardHand::middleOf(whiteboard, other) - middle;
        // Distance is the sum of the horizontal and vertical offsets, so a shape 30 across and 40
        // down counts as 70. On a tie the earlier shape stays. At least two shapes are left here,
        // so a nearest one is found.
        if (other != first && (!nearest || d.manhattanLength() < distance)) {
            nearest = other;
            distance = d.manhattanLength();
        }
    }
    // The band covers both shapes with 2 units to spare on each side. Whatever else lies in that
    // area may be caught too, so the group can be larger than the pair.
    const QRectF around = first->sceneRect().united(nearest->sceneRect()).adjusted(-2, -2, 2, 2);
    const QList<IShape*> caught = BoardHand::band(whiteboard, around);
    auto* tool = qobject_cast<MoveTool*>(whiteboard.currentTool());
    GroupedShape* group = tool ? tool->group() : nullptr;
    // The selection is cleared before skipping, so that a single caught shape does not stay
    // selected for the next command.
    if (caught.size() < 2 || !group) {
        BoardHand::clearSelection(whiteboard);
        return _skip(op, "the band caught fewer than two shapes");
    }
    // An erasure is done within this call: it starts no gesture, so there is no _gestureEnded to
    // wait for.
    if (op == "eraseGroup") {
        _erase(whiteboard, caught, [&whiteboard] { whiteboard.cleanSelection(); });
        BoardHand::clearSelection(whiteboard);
        return;
    }
    _startGesture();
    const QPointF target = group->position() + QPointF(command.value("dx").toDouble(), command.value("dy").toDouble());
    m_hand.drag(whiteboard, group, target, qMax(20, command.value("ms").toInt()), _switchStep(command),
                [this](const QJsonObject& result) { _gestureEnded(result); });
}

// Ids and lock states are copied before erase runs, because a shape may be destroyed by it; the
// QPointer then reads null. Each shape gets an event of its own, under the number of the current
// command.
void SyncHub::_erase(WhiteboardCanvas& whiteboard, const QList<IShape*>& shapes, const std::function<void()>& erase)
{
    struct Asked
    {
        QPointer<IShape> shape;
        QString id;
        QString external;
        bool held;
    };
    QList<Asked> asked;
    for (IShape* shape : shapes)
        asked.append({ shape, QString::fromUtf8(shape->id()), QString::fromUtf8(shape->externalId()),
                       shape->currentState() == MoxelTypes::Locked });
    erase();
    for (const Asked& shape : asked) {
        QString result = QStringLiteral("made");
        // A shape that is destroyed, off the canvas or marked removed counts as erased. One still
        // there was either locked before the erasure began, or simply kept.
        if (shape.shape && whiteboard.holds(shape.shape) && !shape.shape->isRemoved())
            result = shape.held ? QStringLiteral("held by another hub") : QStringLiteral("kept");
        _write({ { "erase", shape.id }, { "external", shape.external }, { "board", m_opened }, { "result", result }, { "at", now() } },
               m_seq);
    }
}

// Nothing here puts the selection on the shape: the caller must have done so. This holds it for ms
// (at least 20), then restyles if asked, releases and reports.
void SyncHub::_select(WhiteboardCanvas& whiteboard, IShape* shape, const QJsonObject& command)
{
    const QString id = QString::fromUtf8(shape->id());
    _startGesture();
    _write({ { "selecting", id }, { "board", m_opened }, { "at", now() } }, m_gestureSeq);
    // The board and the shape can both go before the timer fires, so they are held weakly and
    // checked again there.
    QPointer<WhiteboardCanvas> canvas(&whiteboard);
    QPointer<IShape> held(shape);
    QTimer::singleShot(qMax(20, command.value("ms").toInt()), this, [this, canvas, held, id, command] {
        // A board left takes the shape off the canvas.
        if (!canvas || !held || !canvas->holds(held)) {
            _gestureEnded({ { "skipped", "select" }, { "reason", "the shape went while selected" } });
            return;
        }
        QJsonObject made { { "made", "select" }, { "shape", id }, { "external", QString::fromUtf8(held->externalId()) },
                           { "then", command.value("then").toString("release") } };
        if (command.value("then").toString() == "restyle") {
            const bool changed = BoardHand::restyle(*canvas, held, colorOf(command.value("lineColor")),
                                                    command.value("lineWidth").toInt(), colorOf(command.value("brushColor")));
            // The style is read back from the shape, so the event tells what it has now rather
            // than what the command asked for.
            const QJsonObject style = BoardHand::styleOf(held);
            for (auto it = style.begin(); it != style.end(); ++it)
                made.insert(it.key(), it.value());
            made.insert("restyled", changed);
        }
        BoardHand::clearSelection(*canvas);
        _gestureEnded(made);
    });
}

// The command's number and board are copied because m_seq and m_opened can move on before the
// gesture ends. There is one set of these fields, so a gesture must end before the next starts.
void SyncHub::_startGesture()
{
    m_gesture = true;
    m_gestureSeq = m_seq;
    m_gestureBoard = m_opened;
}

void SyncHub::_gestureEnded(QJsonObject result)
{
    // Made on the board it began on: a switch asked for meanwhile shows no board here until
    // the next one opens, while the whiteboard still holds that one and the shape.
    if (result.contains("made") && !result.contains("board"))
        result.insert("board", m_gestureBoard);
    if (result.contains("made"))
        _made(result, m_gestureSeq);
    else
        _write(result, m_gestureSeq);
    m_gestureSeq = -1;
    // The whiteboard is looked up afresh, as it may have gone by this turn of the event loop.
    // m_gesture is dropped before _pump, so that the queue no longer finds a gesture running.
    QTimer::singleShot(0, this, [this] {
        if (WhiteboardCanvas* whiteboard = m_canvas.whiteboard())
            BoardHand::clearSelection(*whiteboard);
        m_gesture = false;
        _pump();
    });
}

// The same n gives the same path, and a file already there is reused as it is.
QString SyncHub::_pictureFile(int n)
{
    const QString path = m_pictureFolder.filePath(QStringLiteral("picture-%1-%2.png").arg(m_index).arg(n));
    if (!QFile::exists(path)) {
        // Size and hue follow from n: for n = 37 on hub 1 the picture is 53 by 37 with hue (1369 +
        // 90) % 360 = 19.
        QImage image(48 + n % 32, 32 + n % 16, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((n * 37 + m_index * 90) % 360, 200, 220));
        // A mark of its own in a corner, so that no two pictures have the same pixels.
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, 0, qRgb(m_index * 60, n % 256, (n / 256) % 256));
        // PNG is lossless, so the corner mark survives in the file exactly as set.
        image.save(path, "PNG");
    }
    return path;
}
