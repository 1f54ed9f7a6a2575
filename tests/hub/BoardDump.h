#pragma once

#include <QJsonObject>

class IShape;
class QQuickItem;
class WhiteboardCanvas;

// What a whiteboard shows, as a person at the screen would see it, for the convergence test:
// every shape the board lists (hidden ones and ones marked removed too), each with its state, its
// place, size and turn on the screen and the content it would store (a picture with a digest of
// the pixels it shows), the shapes shown on the canvas that the board does not list, and how many
// drawings of other hubs are still open.
class BoardDump
{
public:
    // {"shapes": [{"id", "external", "state", "removed", "visible", "item": {"x", "y", "width",
    // "height", "rotation", "scale"}, "content": {...}, "image"}], "strays": [{"id", "type", "x",
    // "y"}], "remoteDrawings", "selected"}
    static QJsonObject of(WhiteboardCanvas& whiteboard);

private:
    static QJsonObject _shape(IShape& shape);
    // The shapes under item that are shown and that the board does not list.
    static void _collectStrays(const WhiteboardCanvas& whiteboard, QQuickItem* item, QJsonArray* strays);
};
