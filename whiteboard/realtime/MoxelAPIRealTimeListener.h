#pragma once

#include "whiteboard/realtime/RealTimeCommand.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>

class IShape;
class LiveCommandGate;
class RealTimeCommandTarget;
class ShapeModel;

// The codec of a board's live commands: the canvas's tool signals and live-edit calls become
// commands handed, as text, to the transport (sendRealTimeCommand, which a subclass implements);
// each command received from the transport is checked and becomes a call on the canvas
// (RealTimeCommandTarget). A command that fails a check is dropped with a warning and touches
// nothing.
//
// GUI thread only. The transport's owner owns the listener, which outlives the boards it serves:
// setWhiteboardCanvas attaches it to each board and detaches it (null) when the board goes.
class MoxelAPIRealTimeListener : public QObject
{
    Q_OBJECT

public:
    explicit MoxelAPIRealTimeListener(QObject* parent = nullptr);
    ~MoxelAPIRealTimeListener() override;

    // The transport: sends one command's text to the other hubs of the board.
    virtual void sendRealTimeCommand(QString command) = 0;

    // The canvas that received commands act on; null detaches. Not owned.
    void setWhiteboardCanvas(RealTimeCommandTarget* canvas);
    RealTimeCommandTarget* whiteboardCanvas() const;

    // This hub's id, named in every command it sends ("hub"), so that the other hubs know whose
    // drawings are open when a hub leaves.
    void setOrigin(const QString& hubId) { m_origin = hubId; }
    // The board's owner, which says which board the commands belong to (named in every command
    // sent, "board") and which received commands count; without one, commands name no board and
    // every received one counts. Not owned.
    void setGate(const LiveCommandGate* gate) { m_gate = gate; }

    // Live edits of the local user, called by the canvas while it has this listener (also by name,
    // through the meta-object).
    Q_INVOKABLE void sendPosition(const QByteArray& id, MoxelTypes::ShapeType type, const QPointF& position);
    Q_INVOKABLE void sendPositionMultiple(const QList<QUuid>& ids, MoxelTypes::ShapeType type, const QPointF& offset);
    Q_INVOKABLE void sendEndPosition(const QByteArray& id, MoxelTypes::ShapeType type, const QPointF& position);
    Q_INVOKABLE void sendEndPositionMultiple(const QList<QUuid>& ids, MoxelTypes::ShapeType type);
    Q_INVOKABLE void sendSize(const QByteArray& id, MoxelTypes::ShapeType type, const QSizeF& size);
    Q_INVOKABLE void sendTransformation(const QByteArray& id, MoxelTypes::ShapeType type, float rotation, float scale);
    Q_INVOKABLE void sendEndTransformation(const QByteArray& id, MoxelTypes::ShapeType type, float rotation, float scale);
    Q_INVOKABLE void sendText(const QByteArray& id, MoxelTypes::ShapeType type, const QString& text);
    Q_INVOKABLE void sendLock(const QByteArray& id);
    Q_INVOKABLE void sendLockMultiple(const QList<QUuid>& ids);
    Q_INVOKABLE void sendUnlock(const QByteArray& id);
    Q_INVOKABLE void sendUnlockMultiple(const QList<QUuid>& ids);
    Q_INVOKABLE void sendDelete(const QByteArray& id);
    // The cloud service's id of a new item, once the service has given it.
    Q_INVOKABLE void sendExternalId(const QByteArray& id, const QByteArray& externalId);
    // A stored picture or office document. Sends nothing: the hub server's item event brings the
    // stored item to every other hub, which downloads it from there; announcing it here as well
    // would make each of them fetch it twice, in a race with that event.
    Q_INVOKABLE void sendContentAdded(const QByteArray& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                          const QByteArray& externalId, qint64 creationTs);

signals:
    // Declared for the interface; commands leave only through sendRealTimeCommand.
    void sendCommand(QString cmd);

public slots:
    // The current tool's live drawing (its signals shapeStart, shapeUpdate, shapeEnd, shapeReset).
    void onShapeStart(IShape* shape, QPointF position);
    void onShapeUpdated(QByteArray id, MoxelTypes::ShapeType type, QPointF position);
    void onShapeEnded(QByteArray id, MoxelTypes::ShapeType type, QPointF position);
    void onShapeReset(QByteArray id, MoxelTypes::ShapeType type);

    // One command from the transport.
    void onRealTimeCommandReceive(QString cmd);

    // Items of the cloud service (the canvas manager applies those itself; nothing connects here).
    // An item whose shape is on the board already is not created again, and an update applies
    // only when it is newer than the shape on the board.
    void onCreateItemPersistenceReceive(QString boardId, QString itemId, qlonglong creationTs,
                                        qlonglong lastModificationTs, QJsonObject itemContent);
    void onUpdateItemPersistenceReceive(QString boardId, QString itemId, qlonglong creationTs,
                                        qlonglong lastModificationTs, QJsonObject itemContent);
    // Deletions from the cloud go through the canvas manager alone: nothing to do here.
    void onDeleteItemPersistenceReceive(QString boardId, qlonglong lastModificationTs, QStringList items);

private:
    RealTimeCommandTarget* _target() const;
    // The shape of a service item for canvas; null, with a log line, without a canvas, when the
    // item is no shape, or when its dates are out of range.
    std::unique_ptr<ShapeModel> _serviceItem(RealTimeCommandTarget* canvas, const QString& itemId, qlonglong creationTs,
                                             qlonglong lastModificationTs, const QJsonObject& itemContent) const;
    void _send(const RealTimeCommand& command);
    void _apply(const RealTimeCommand& command, RealTimeCommandTarget* canvas);
    bool _countPoint(const QString& id);
    void _startDrawing(const RealTimeCommand& command, MoxelTypes::ShapeType type, const QPointF& position,
                       RealTimeCommandTarget* canvas);

    // Drawings of other hubs open at once: beyond this a start is dropped (a peer that starts
    // shapes and never ends them cannot make the table grow without bound). Only drawings the
    // canvas opened and still has open count.
    static constexpr int maxRemoteDrawings = 256;

    RealTimeCommandTarget* m_canvas = nullptr;
    QString m_origin;
    const LiveCommandGate* m_gate = nullptr;
    // Set when the canvas is a QObject: a canvas destroyed without a detach is not called.
    QPointer<QObject> m_canvasObject;
    bool m_canvasIsObject = false;
    // The points received so far of each shape another hub is drawing live (each drawing the
    // canvas opened): a stroke is kept within the points a stored stroke may have.
    QHash<QString, int> m_remotePoints;
};
