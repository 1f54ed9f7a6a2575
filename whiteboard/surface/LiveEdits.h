#pragma once

#include "whiteboard/shapes/MoxelTypes.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

class IShape;
class MoxelAPIRealTimeListener;
class WhiteboardCanvas;

// Live edits between the hubs of a board, on the canvas's side. Out: the local user's drags,
// resizes, pinches, text and locks go to the board's live-command codec (nothing without one; a
// selection group sends its members' ids), and each lock this hub sends counts as a user action
// until its unlock. In: other hubs' manipulation of the board's shapes, applied without a report
// for storage; moves and turns only while the other hub holds the shape (Locked), never to the
// local selection group.
class LiveEdits
{
public:
    explicit LiveEdits(WhiteboardCanvas& canvas);

    void updatePosition(IShape* shape, int x, int y);
    void endUpdatePosition(IShape* shape);
    void updateSize(IShape* shape);
    void updateTransformation(IShape* shape);
    void endTransformation(IShape* shape);
    void updateText(IShape* shape, const QString& text);
    void lock(IShape* shape);
    void unlock(IShape* shape);
    // Locks sent and not yet released: each holds one count of the action counter.
    int heldLockCount() const { return m_heldLocks.size(); }
    // The board's shapes went: their unlocks will never come, so every held lock ends its action.
    void releaseHeldLocks();
    // A shape left the board: the lock this hub holds on it alone ends its action, as no unlock
    // can come for it any more (the canvas refuses calls about a shape off the board). A
    // selection group's lock stays with the group. With letOthersGo, the other hubs are told it
    // is let go (its unlock): one that removed the shape while this hub held it keeps it until
    // then. Without, the caller sends the unlock itself.
    void shapeLeft(const QUuid& id, bool letOthersGo);
    // The hub leaves the board: every lock it holds is released to the other hubs (its unlock
    // sent, while they can still hear it) and ends its action.
    void letGo();

    void applyPosition(const QString& id, const QPointF& position);
    void applyPositionMultiple(const QStringList& ids, const QPointF& delta);
    void applyEndPosition(const QString& id, const QPointF& position);
    void applyEndPositionMultiple(const QStringList& ids);
    void applySize(const QString& id, const QSizeF& size);
    void applyTransformation(const QString& id, float rotation, float scale);
    void applyEndTransformation(const QString& id, float rotation, float scale);
    void applyText(const QString& id, const QString& text);
    void applyLock(const QString& id);
    void applyUnlock(const QString& id);
    void applyDelete(const QUuid& id, bool notify);
    // The service's deletion of the shape's record took it off the board. The live deletion that
    // the hub that erased it sent too comes on another channel, in no set order with the
    // service's: coming after, it is dropped, as an undo may have brought the record back since.
    void deletedByService(const QUuid& id) { m_deletedByService.insert(id); }
    // The board's shapes went: no live deletion of them is waited for any more, nor the end of
    // another hub's hold of one.
    void forgetBoardShapes()
    {
        m_deletedByService.clear();
        m_heldElsewhere.clear();
    }
    void applyExternalId(const QString& id, const QString& externalId);

private:
    MoxelAPIRealTimeListener* _codec() const;
    // A shape of the board that another hub holds (Locked): only such a shape follows drags and
    // turns.
    IShape* _lockedTarget(const QString& id) const;
    // Ends the user action of the local lock that covers id, if this hub holds one.
    void _releaseHeldLock(const QUuid& id);
    // The shapes a drag, pinch or lock of shape covers: a selection group's members, or itself.
    static QList<QUuid> _covered(IShape* shape);
    // The gesture on these shapes ended here (written, or let go): none is to be taken back.
    void _gestureEnded(const QList<QUuid>& ids);

    // Where a shape this hub holds stood when it took it.
    struct Geometry
    {
        QPointF position;
        qreal rotation = 0;
        qreal scale = 1;
        // Turned or scaled live since.
        bool turned = false;
    };

    WhiteboardCanvas& m_canvas;
    // Locks this hub sent, by the id it locked (a shape or a selection group), with the shape ids
    // each covers.
    QHash<QUuid, QList<QUuid>> m_heldLocks;
    // The held shapes whose drag or pinch has not ended here, as they stood when taken: the other
    // hubs, which followed the gesture, are sent them back if this hub leaves the board first.
    QHash<QUuid, Geometry> m_takenFrom;
    // The held shapes whose text this hub sent live and has not let go of: if it leaves the board
    // first, the text is never written, and the other hubs are sent back the text the shape holds.
    QSet<QUuid> m_textSent;
    QSet<QUuid> m_deletedByService;
    // Shapes another hub holds, where they stood here when it took them, or where its last finished
    // drag or pinch left them. Its view can be older than this hub's (a move here it has not heard
    // of yet), so a gesture it leaves unfinished, put back by its last commands where it had the
    // shape, is put back here where the shape stood here instead, when the hold ends.
    QHash<QUuid, Geometry> m_heldElsewhere;
};
