#pragma once

#include "canvas/BoardSessions.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class BoardLoader;
class HeldUpdates;
class IShape;
class LocalChanges;
class ShapeModel;
class WhiteboardTarget;

// Other hubs' changes of the open board as the hub server announces them: items created, updated
// and deleted. A creation is shown at once; updates and deletions wait from the board's request
// to the end of its load (the answer may have been read at the service before them), and go with
// the visit when it ends first. An update goes through the whiteboard's rules (the version the
// shape shows changes nothing, a shape the local user holds is kept, a picture moves in place),
// and one of a picture still downloading waits until the picture has arrived; one of an item this
// hub is writing more than once at a time waits until those writes are answered. Whatever waits,
// waits in the board's one queue of held updates (the whiteboard's HeldUpdates), under its reason.
// Changes of another workspace or board are dropped (the hub server announces every board of a
// workspace), those of another board with a log line. GUI thread only.
class RemoteChanges
{
public:
    // The whiteboard shows the changes of the board on show (sessions say which), held while the
    // loader loads it; a creation of an item changed here before its own answer came lets the
    // waiting local change go.
    RemoteChanges(BoardSessions& sessions, const WhiteboardTarget& target, const BoardLoader& loader,
                  LocalChanges& localChanges);

    void itemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs, const QString& content);
    void itemUpdated(const QString& workspaceId, const QString& itemId, qlonglong lastModificationTs,
                     const QString& content);
    void itemsDeleted(const QString& workspaceId, const QStringList& items);
    // The updates and deletions held during the load, in the order they came.
    void applyHeld();
    // Forgets them: the load that held them stopped before its end.
    void dropHeld();
    // This hub's updates of the item that met (one behind another, or tried again) are all answered:
    // the newest announcement held meanwhile is applied, unless it is older than the newest state
    // stored from here (whose own announcement is then still to come).
    void overlappingWritesAnswered(const QByteArray& externalId, qint64 newestVersion);

private:
    // The content of an item as an object; false, with a warning, when it is no JSON object.
    static bool _read(const QString& content, QJsonObject* object);
    // What becomes of the item's change ("created", "updated") by the board its content names (its
    // "boardid"); the drop of one that names another board of the workspace is logged.
    BoardSessions::Fate _fateOf(const QString& workspaceId, const QJsonObject& content, const char* change,
                                const QString& itemId) const;
    void _applyUpdate(const QString& itemId, const QJsonObject& content, qint64 lastModificationTs);
    void _add(ShapeModel* model);
    // The shape's stored keys, the service's times aside.
    static QJsonObject _stateOf(const ShapeModel& model);
    // Another hub's shape, shown from its live commands, takes the content of its announced record.
    void _showRecord(IShape* shape, const QString& itemId, const QJsonObject& content, qint64 creationTs);
    // Deletes items by external id; those the open board does not show are logged.
    void _delete(const QStringList& items);
    // A record created again (a redo) after its deletion was held by a load: that deletion is
    // older than the record now standing, and takes nothing.
    void _dropHeldDeletionOf(const QString& itemId);
    // The board's one queue of held updates (the whiteboard's); null without a whiteboard.
    HeldUpdates* _held() const;

    BoardSessions& m_sessions;
    const WhiteboardTarget& m_target;
    const BoardLoader& m_loader;
    LocalChanges& m_localChanges;
};
