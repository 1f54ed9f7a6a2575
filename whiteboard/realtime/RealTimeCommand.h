#pragma once

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The live drawing commands that hubs showing the same board send each other while a shape is
// drawn, dragged, pinched, typed into or locked. Every hub on a board must agree on the action
// numbers, the keys and their value kinds, so none of them ever changes.
enum class RealTimeAction : int {
    ShapeStart = 0,
    ShapeUpdate = 1,
    ShapeEnd = 2,
    Position = 3,
    PositionMultiple = 4,
    EndPosition = 5,
    EndPositionMultiple = 6,
    Size = 7,
    Transformation = 8,
    EndTransformation = 9,
    Text = 10,
    Lock = 11,
    LockMultiple = 12,
    Unlock = 13,
    UnlockMultiple = 14,
    Delete = 15,
    ImageAdded = 16,
    OfficeDocumentAdded = 17,
    ExternalId = 18,
    ShapeReset = 19
};

// One command, as it is written or as it was read. Only the fields of its action's keys are
// meaningful; a decoded command holds exactly what the sender wrote (positions are not yet
// truncated, sizes and angles not yet narrowed: the listener does that when it applies them).
//
// A decoded command has passed every check that needs no board: each id is a braced uuid, every
// number is finite and within the ranges a stored shape may have, and every string within the
// length a model keeps. What needs the board (is the id known, was the external id set already,
// is the update newer) is for the canvas to decide, with the ids and dates carried here.
struct RealTimeCommand
{
    RealTimeAction action = RealTimeAction::ShapeStart;
    // "uuid": one shape's id, braced; or, for the actions that name a selection, its members' ids
    // in selection order (ids).
    QString uuid;
    QStringList ids;
    int type = 0;            // "type": a MoxelTypes::ShapeType
    QPointF position;        // "x", "y": a position, or the offset of a drag step (PositionMultiple)
    QSizeF size;             // "width", "height"
    double rotation = 0;     // "rotate", degrees
    double scale = 1;        // "scale"
    QString text;            // "text"
    qint32 lineColor = 0;    // "line-color", the signed value of the ARGB word
    qint32 brushColor = 0;   // "brush-color"
    int lineWidth = 0;       // "line-width"
    QString url;             // "url"
    qint64 creationTs = 0;   // "creationTs", ms since the epoch
    QString externalId;      // "external-uuid", the cloud service's id of the item
    // Of any action, when its hub names them (a hub that does not leaves them out, and so is
    // read): "hub", the id of the hub that sent it, and "board", the uuid of the board it was
    // made on.
    QString origin;
    QString board;

    static RealTimeCommand make(RealTimeAction action, const QString& uuid = QString())
    {
        RealTimeCommand command;
        command.action = action;
        command.uuid = uuid;
        return command;
    }

    // The actions whose "uuid" is an array of ids.
    static bool namesSelection(RealTimeAction action);
    // The actions that change shapes already on the board: while a board loads they are dropped.
    static bool touchesExistingShapes(RealTimeAction action);

    bool operator==(const RealTimeCommand& other) const;
    bool operator!=(const RealTimeCommand& other) const { return !(*this == other); }
};
