#pragma once

#include "whiteboard/shapes/MoxelTypes.h"

#include <QList>
#include <QPointer>

class DrawingTool;
class EraseTool;
class MoveTool;
class QObject;
class ToolHost;
class WhiteboardCanvas;
class WhiteboardTool;

// The canvas's tools: the current one, made for the current shape type, and the eraser tool a
// pen's eraser end uses all the time. Each tool's gestures count in the canvas's action counter;
// the current tool's live drawing goes to the board's live-command codec, and a selection tool
// follows the toolbars' style and the deletion of the selection. The tools are children of the
// canvas; a tool replaced is reset and cut off, and deleted, or, while strokes it released are
// still finishing, kept until they have (they land on its board) or that board is left (they go).
class CanvasTools
{
public:
    // Makes the eraser tool and the first current tool (a drawing tool).
    explicit CanvasTools(WhiteboardCanvas& canvas);

    // Whether type is drawn as a shape (by the drawing tool, or the text and note tools): what
    // another hub may draw live too.
    static bool drawsShape(MoxelTypes::ShapeType type);
    // The tool that draws a shape of type on host, null when type draws no shape.
    static WhiteboardTool* shapeTool(MoxelTypes::ShapeType type, ToolHost* host);

    WhiteboardTool* current() const { return m_current; }
    EraseTool* eraser() const { return m_eraser; }
    // The current tool when it is the move or selection tool, else null.
    MoveTool* moveTool() const;
    // The current tool when it selects shapes (and restyles them), else null.
    MoveTool* selectionTool() const;
    // Replaces the current tool by a new one for type, not yet wired (wireCurrent).
    void replaceCurrent(MoxelTypes::ShapeType type);
    // Wires the current tool to the action counter and, when the canvas has one, to the codec.
    void wireCurrent();
    // Wires the eraser tool and the first current tool to the action counter.
    void wireFirst();
    void resetCurrent();
    // The board is being left: both tools drop what they hold of it, and the tools replaced while
    // their strokes finished drop those strokes and go.
    void leaveBoard();
    // Cuts the current tool's live drawing off the codec being replaced.
    void disconnectFrom(QObject* listener);
    // The canvas goes: both tools are deleted, the eraser tool first.
    void deleteAll();

private:
    WhiteboardTool* _create(MoxelTypes::ShapeType type);
    MoveTool* _wireSelectionTool(MoveTool* tool);
    void _wireCounter(WhiteboardTool* tool);
    void _wireCodec(WhiteboardTool* tool);
    // A tool replaced, already reset and cut off: deleted now, or kept while strokes it released
    // are still finishing.
    void _retire(WhiteboardTool* tool);

    WhiteboardCanvas& m_canvas;
    EraseTool* m_eraser = nullptr;
    WhiteboardTool* m_current = nullptr;
    QList<QPointer<DrawingTool>> m_retired;
};
