#include "tests/hub/BoardHand.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/items/TextShapeItem.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/tools/MoveTool.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <memory>

namespace {

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

void mouse(WhiteboardCanvas& whiteboard, QEvent::Type type, const QPointF& at)
{
    QMouseEvent event(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QCoreApplication::sendEvent(&whiteboard, &event);
}

QJsonObject skipped(const QString& op, const QString& reason)
{
    return { { "skipped", op }, { "reason", reason } };
}

// The gesture's board is still the one shown and the shape still on it: a board left takes its
// shapes off the canvas, and empties the selection group.
bool stillHeld(const QPointer<WhiteboardCanvas>& canvas, const QPointer<IShape>& shape)
{
    if (!canvas || !shape || shape->isRemoved())
        return false;
    if (auto* group = qobject_cast<GroupedShape*>(shape.data()))
        return !group->isEmpty();
    return canvas->holds(shape);
}

} // namespace

BoardHand::BoardHand(Report report, QObject* parent)
    : QObject(parent)
    , m_report(std::move(report))
{
}

QList<IShape*> BoardHand::takeable(WhiteboardCanvas& whiteboard)
{
    QList<IShape*> shapes;
    for (IShape* shape : whiteboard.shapes())
        if (shape && shape->model() && !shape->isRemoved() && shape->isVisible() && shape->currentState() == MoxelTypes::Drawed
            && !whiteboard.isPicturePending(shape))
            shapes.append(shape);
    return shapes;
}

QPointF BoardHand::middleOf(WhiteboardCanvas& whiteboard, IShape* shape)
{
    return shape->mapToItem(&whiteboard, QPointF(shape->width() / 2, shape->height() / 2));
}

QList<IShape*> BoardHand::bandable(WhiteboardCanvas& whiteboard)
{
    QList<IShape*> shapes;
    for (IShape* shape : takeable(whiteboard)) {
        const QPointF middle = middleOf(whiteboard, shape);
        const QList<IShape*> caught = whiteboard.shapesInRect(QRectF(middle - QPointF(1, 1), QSizeF(2, 2)), false);
        if (caught.size() == 1 && caught.first() == shape)
            shapes.append(shape);
    }
    return shapes;
}

QList<IShape*> BoardHand::band(WhiteboardCanvas& whiteboard, const QRectF& rect)
{
    whiteboard.setCurrentShape(MoxelTypes::Move);
    auto* tool = qobject_cast<MoveTool*>(whiteboard.currentTool());
    if (!tool)
        return {};
    mouse(whiteboard, QEvent::MouseButtonPress, rect.topLeft());
    mouse(whiteboard, QEvent::MouseMove, rect.center());
    mouse(whiteboard, QEvent::MouseMove, rect.bottomRight());
    mouse(whiteboard, QEvent::MouseButtonRelease, rect.bottomRight());
    // The press started the long press of the canvas: the hand was never still that long.
    whiteboard.longPressTimer()->stop();
    if (tool->group())
        return tool->group()->members();
    if (tool->single())
        return { tool->single() };
    return {};
}

void BoardHand::clearSelection(WhiteboardCanvas& whiteboard)
{
    auto* tool = qobject_cast<MoveTool*>(whiteboard.currentTool());
    if (!tool || (!tool->single() && !tool->group()))
        return;
    // A tap where no shape is: the band there catches nothing, and the selection and its gesture
    // end.
    const QPointF away(-1000, -1000);
    mouse(whiteboard, QEvent::MouseButtonPress, away);
    mouse(whiteboard, QEvent::MouseButtonRelease, away);
    whiteboard.longPressTimer()->stop();
}

void BoardHand::drag(WhiteboardCanvas& whiteboard, IShape* held, const QPointF& target, int ms, const Step& step, const Done& done)
{
    auto* group = qobject_cast<GroupedShape*>(held);
    const QString op = group ? QStringLiteral("group") : QStringLiteral("drag");
    // The press in the gesture area.
    held->setCurrentState(MoxelTypes::Selected);
    whiteboard.shapeClicked(held);
    whiteboard.lock(held);
    const double since = now();
    if (group) {
        QJsonArray ids;
        for (IShape* member : group->members())
            ids.append(QString::fromUtf8(member->id()));
        m_report({ { "grouping", ids }, { "at", since } });
    } else {
        m_report({ { "dragging", QString::fromUtf8(held->id()) }, { "external", QString::fromUtf8(held->externalId()) }, { "at", since } });
    }
    QPointer<WhiteboardCanvas> canvas(&whiteboard);
    QPointer<IShape> shape(held);
    const QPointF from = held->position();
    const int steps = 4;
    auto next = std::make_shared<std::function<void(int)>>();
    // Each step holds the next one only through its timer.
    const std::weak_ptr<std::function<void(int)>> later(next);
    *next = [=](int n) {
        if (!stillHeld(canvas, shape)) {
            // The board or the shape went from under the hand (a switch, a loss, another hub's
            // deletion): the gesture area went with it, and nothing more comes of the gesture.
            done(skipped(op, QStringLiteral("the shape went while held")));
            return;
        }
        if (step && !step(n)) {
            done(skipped(op, QStringLiteral("the board was left while the shape was held")));
            return;
        }
        if (!stillHeld(canvas, shape)) {
            done(skipped(op, QStringLiteral("the shape went while held")));
            return;
        }
        const QPointF to = from + (target - from) * n / steps;
        const QPointF before = shape->position();
        shape->setX(to.x());
        shape->setY(to.y());
        canvas->updatePosition(shape, int(to.x() - before.x()), int(to.y() - before.y()));
        if (n < steps) {
            QTimer::singleShot(ms / steps, this, [next = later.lock(), n] { (*next)(n + 1); });
            return;
        }
        // The release.
        shape->setCurrentState(MoxelTypes::Drawed);
        canvas->shapeReleased(shape);
        canvas->endUpdatePosition(shape);
        shape->dragFinished(shape->position());
        canvas->unlock(shape);
        QJsonObject made { { "made", op }, { "since", since }, { "at", now() } };
        if (auto* heldGroup = qobject_cast<GroupedShape*>(shape.data())) {
            QJsonArray members;
            for (IShape* member : heldGroup->members())
                if (member && member->model())
                    members.append(QJsonObject { { "shape", QString::fromUtf8(member->id()) },
                                                 { "external", QString::fromUtf8(member->externalId()) },
                                                 { "x", member->model()->position().x() },
                                                 { "y", member->model()->position().y() } });
            made.insert("shapes", members);
        } else {
            made.insert("shape", QString::fromUtf8(shape->id()));
            made.insert("external", QString::fromUtf8(shape->externalId()));
            made.insert("x", shape->position().x());
            made.insert("y", shape->position().y());
        }
        done(made);
    };
    QTimer::singleShot(ms / steps, this, [next] { (*next)(1); });
}

void BoardHand::stroke(WhiteboardCanvas& whiteboard, const QPointF& from, const QPointF& to, int ms, int steps, const Step& step,
                       const Done& done)
{
    whiteboard.setCurrentShape(MoxelTypes::Pen);
    WhiteboardTool* pen = whiteboard.currentTool();
    if (!pen) {
        done(skipped(QStringLiteral("stroke"), QStringLiteral("no pen")));
        return;
    }
    auto id = std::make_shared<QString>();
    auto finished = std::make_shared<bool>(false);
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    // The gesture's end, once: the pen's signals are no longer followed.
    const Done end = [finished, connections, done](const QJsonObject& result) {
        if (*finished)
            return;
        *finished = true;
        for (const QMetaObject::Connection& connection : qAsConst(*connections))
            QObject::disconnect(connection);
        done(result);
    };
    connections->append(QObject::connect(pen, &WhiteboardTool::shapeStart, this, [id](IShape* shape, QPointF) {
        if (shape && id->isEmpty())
            *id = QString::fromUtf8(shape->id());
    }));
    // A board left drops the stroke being drawn on it (as does a tool change).
    auto dropped = std::make_shared<bool>(false);
    connections->append(QObject::connect(pen, &WhiteboardTool::shapeReset, this, [id, dropped](QByteArray shape, MoxelTypes::ShapeType) {
        if (QString::fromUtf8(shape) == *id)
            *dropped = true;
    }));
    // The pen finishes the stroke on its worker after the release: then it is on the board and
    // reported to be stored.
    connections->append(QObject::connect(pen, &WhiteboardTool::shapeEnd, this, [id, end](QByteArray shape, MoxelTypes::ShapeType, QPointF) {
        if (QString::fromUtf8(shape) == *id)
            end({ { "made", "stroke" }, { "shape", *id }, { "at", now() } });
    }));
    mouse(whiteboard, QEvent::MouseButtonPress, from);
    whiteboard.longPressTimer()->stop();
    if (id->isEmpty()) {
        end(skipped(QStringLiteral("stroke"), QStringLiteral("the pen drew nothing")));
        return;
    }
    m_report({ { "stroking", *id }, { "at", now() } });
    QPointer<WhiteboardCanvas> canvas(&whiteboard);
    QPointer<WhiteboardTool> tool(pen);
    steps = qMax(2, steps);
    auto next = std::make_shared<std::function<void(int)>>();
    // Each step holds the next one only through its timer.
    const std::weak_ptr<std::function<void(int)>> later(next);
    *next = [=](int n) {
        if (*finished)
            return;
        if (!canvas || !tool || *dropped || canvas->currentTool() != tool) {
            end({ { "abandoned", "stroke" }, { "shape", *id }, { "reason", "the board went while drawing" } });
            return;
        }
        if (step && !step(n)) {
            end({ { "abandoned", "stroke" }, { "shape", *id }, { "reason", "the board was left while drawing" } });
            return;
        }
        const double t = double(n) / steps;
        // A wavy line, so that the stroke is no straight segment.
        const QPointF normal(-(to - from).y(), (to - from).x());
        const double length = std::hypot(normal.x(), normal.y());
        const QPointF wave = length > 0 ? normal / length * 30 * std::sin(t * M_PI * 2) : QPointF();
        const QPointF at = from + (to - from) * t + wave;
        mouse(*canvas, QEvent::MouseMove, at);
        if (n < steps) {
            QTimer::singleShot(ms / steps, this, [next = later.lock(), n] { (*next)(n + 1); });
            return;
        }
        mouse(*canvas, QEvent::MouseButtonRelease, at);
        // A stroke the pen drops (not valid) never finishes: given up after a while.
        QTimer::singleShot(10000, this, [id, end] { end(skipped(QStringLiteral("stroke"), QStringLiteral("the pen never finished ") + *id)); });
    };
    QTimer::singleShot(ms / steps, this, [next] { (*next)(1); });
}

void BoardHand::text(WhiteboardCanvas& whiteboard, const QPointF& position, const QString& text, int ms, const Done& done)
{
    whiteboard.setCurrentShape(MoxelTypes::Text);
    WhiteboardTool* tool = whiteboard.currentTool();
    if (!tool) {
        done(skipped(QStringLiteral("text"), QStringLiteral("no text tool")));
        return;
    }
    QPointer<IShape> box;
    const auto connection = QObject::connect(tool, &WhiteboardTool::shapeStart, this, [&box](IShape* shape, QPointF) { box = shape; });
    mouse(whiteboard, QEvent::MouseButtonPress, position);
    mouse(whiteboard, QEvent::MouseButtonRelease, position);
    whiteboard.longPressTimer()->stop();
    disconnect(connection);
    if (!box || !whiteboard.holds(box)) {
        done(skipped(QStringLiteral("text"), QStringLiteral("the tap made no text box")));
        return;
    }
    // The editor takes the focus: a box of its own is held while it is written.
    whiteboard.setCurrentShape(MoxelTypes::Move);
    _type(whiteboard, box, text, ms, QStringLiteral("text"), done);
}

void BoardHand::edit(WhiteboardCanvas& whiteboard, IShape* box, const QString& text, int ms, const Done& done)
{
    _type(whiteboard, box, text, ms, QStringLiteral("edit"), done);
}

void BoardHand::_type(WhiteboardCanvas& whiteboard, IShape* box, const QString& text, int ms, const QString& op, const Done& done)
{
    // As TextEditor.qml: the box is marked as being edited before the editor takes the focus (the
    // board then holds another hub's update of it until the editing ends), and on its first focus
    // only a box made here is locked.
    box->setEditing(true);
    whiteboard.setTextEditorActive(true);
    if (box->createByUser())
        whiteboard.lock(box);
    const double since = now();
    QPointer<WhiteboardCanvas> canvas(&whiteboard);
    QPointer<IShape> shape(box);
    const QString shapeId = QString::fromUtf8(box->id());
    const int pieces = 3;
    auto next = std::make_shared<std::function<void(int)>>();
    // Each step holds the next one only through its timer.
    const std::weak_ptr<std::function<void(int)>> later(next);
    *next = [=](int n) {
        // A board left takes the box off the canvas.
        if (!canvas || !shape || !canvas->holds(shape)) {
            if (shape)
                shape->setEditing(false);
            if (canvas)
                canvas->setTextEditorActive(false);
            QJsonObject result = skipped(op, QStringLiteral("the text box went while it was written"));
            result.insert("shape", shapeId);
            done(result);
            return;
        }
        if (n < pieces) {
            canvas->updateText(shape, text.left(text.size() * n / pieces));
            QTimer::singleShot(ms / pieces, this, [next = later.lock(), n] { (*next)(n + 1); });
            return;
        }
        canvas->updateText(shape, text);
        // The focus leaves the editor: its editing ends, the box is let go and takes its text, and a
        // box whose text needs another size takes that too (a new box always does), as one change.
        shape->setEditing(false);
        canvas->unlock(shape);
        const QSizeF fitted(qMax(200.0, 14.0 * text.size() + 40), 60);
        auto* textBox = qobject_cast<TextShapeItem*>(shape.data());
        if (textBox && fitted != shape->size()) {
            shape->setSize(fitted);
            textBox->resizeFinished(shape->position(), fitted, text);
        } else {
            shape->setText(text, true);
        }
        canvas->setTextEditorActive(false);
        done({ { "made", op },
               { "shape", QString::fromUtf8(shape->id()) },
               { "external", QString::fromUtf8(shape->externalId()) },
               { "text", shape->model() ? shape->model()->text() : shape->text() },
               { "since", since },
               { "at", now() } });
    };
    QTimer::singleShot(ms / pieces, this, [next] { (*next)(1); });
}

bool BoardHand::restyle(WhiteboardCanvas& whiteboard, IShape* shape, const QColor& lineColor, int lineWidth, const QColor& brushColor)
{
    const QJsonObject before = styleOf(shape);
    if (lineColor.isValid())
        whiteboard.setLineColor(lineColor);
    if (lineWidth > 0)
        whiteboard.setLineWidth(lineWidth);
    if (brushColor.isValid())
        whiteboard.setBrushColor(brushColor);
    return styleOf(shape) != before;
}

QJsonObject BoardHand::styleOf(IShape* shape)
{
    const ShapeModel* model = shape ? shape->model() : nullptr;
    if (!model)
        return {};
    return { { "lineColor", ShapeJson::colorValue(model->lineColor()) },
             { "lineWidth", model->lineWidth() },
             { "brushColor", ShapeJson::colorValue(model->brushColor()) } };
}
