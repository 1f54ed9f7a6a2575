#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>

class IShape;
class WhiteboardCanvas;

// What a person's hand does on a whiteboard, through the canvas's own input and tools as the
// screen drives them: the move tool's band, the gesture area of a shape or of a selection group
// (press, steps, release, as DragPinchArea.qml), the pen, the text tool with its editor (as
// TextEditor.qml), the style bar, the eraser and the rubbish bin. A gesture that takes time runs
// its steps from the event loop and ends with one call of its Done: what it made, as the driver's
// event ({"made": op, ...}), or {"skipped": op, "reason"}. Its Step, called before each step,
// may do something else meanwhile (switch the board, leave the workspace) and return false: the
// hand then stays where it is and the gesture ends there, as on a screen whose board went.
class BoardHand : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QJsonObject&)>;
    using Step = std::function<bool(int step)>;
    // Reports a hold as it starts ({"dragging" | "stroking" | "selecting" | "grouping", ...}).
    using Report = std::function<void(const QJsonObject&)>;

    explicit BoardHand(Report report, QObject* parent = nullptr);

    // Shapes a person can take hold of: listed, shown, not marked removed, at rest (not held by
    // another hub, being stored, read or selected).
    static QList<IShape*> takeable(WhiteboardCanvas& whiteboard);
    // Takeable shapes that the band pressed on their middle catches alone.
    static QList<IShape*> bandable(WhiteboardCanvas& whiteboard);
    // The shape's middle on the canvas.
    static QPointF middleOf(WhiteboardCanvas& whiteboard, IShape* shape);
    // The move tool's band over rect: the shapes it caught, selected (one as the tool's single
    // selection, several gathered in its group).
    static QList<IShape*> band(WhiteboardCanvas& whiteboard, const QRectF& rect);
    // A tap beside the selection: nothing stays selected.
    static void clearSelection(WhiteboardCanvas& whiteboard);

    // Holds the shape (or the selection group) in its gesture area, moves it to target in steps
    // over ms and lets it go there: {"made": "drag" | "group", "x", "y" | "shapes": [...]}.
    void drag(WhiteboardCanvas& whiteboard, IShape* held, const QPointF& target, int ms, const Step& step, const Done& done);
    // A pen stroke pressed at from, drawn through steps points towards to over ms, let go there:
    // {"made": "stroke", "shape", "points"} once the pen has finished it.
    void stroke(WhiteboardCanvas& whiteboard, const QPointF& from, const QPointF& to, int ms, int steps, const Step& step,
                const Done& done);
    // A text box tapped at position, its text typed in a few pieces (each sent live) and the
    // editor left: {"made": "text", "shape", "text"}.
    void text(WhiteboardCanvas& whiteboard, const QPointF& position, const QString& text, int ms, const Done& done);
    // The editor opened on a text box, its text replaced the same way: {"made": "edit", ...}.
    void edit(WhiteboardCanvas& whiteboard, IShape* box, const QString& text, int ms, const Done& done);

    // The style bar with the selection: each value given (a valid colour, a width above 0) is
    // chosen in turn. Whether the shape took a new style.
    static bool restyle(WhiteboardCanvas& whiteboard, IShape* shape, const QColor& lineColor, int lineWidth,
                        const QColor& brushColor);
    // The shape's style as the service stores it: {"lineColor", "lineWidth", "brushColor"}.
    static QJsonObject styleOf(IShape* shape);

private:
    void _type(WhiteboardCanvas& whiteboard, IShape* box, const QString& text, int ms, const QString& op, const Done& done);

    Report m_report;
};
