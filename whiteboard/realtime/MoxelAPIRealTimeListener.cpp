/*
 * Translates between edits on the board and the text commands that hubs exchange live. Going out,
 * an edit is packed into a RealTimeCommand, and _send adds the origin and the board, encodes it
 * and passes the text on. Coming in, a text is decoded, put to the gate and to the loading check,
 * and only then turned by _apply into a call on the canvas. m_remotePoints, keyed by the uuid of a
 * drawing, limits how many received drawings are counted at once and how many points each may
 * gain. Items of the cloud service bypass the commands: they arrive as whole shapes, are checked,
 * and are added or applied as models.
 */
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"

#include "app/Logging.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/realtime/LiveCommandGate.h"
#include "whiteboard/realtime/RealTimeCodec.h"
#include "whiteboard/realtime/RealTimeCommandTarget.h"
#include "whiteboard/realtime/ServiceItemShape.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <cmath>
#include <memory>

namespace {

// Keeps the order and any duplicates of the list. QUuid::toString() writes the form with braces,
// which is what the receiving side gets in command.ids.
QStringList idTexts(const QList<QUuid>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const QUuid& id : ids)
        texts.append(id.toString());
    return texts;
}

// The common base of commands about one shape; pointCommand and transformCommand add their own
// fields to it. Ids are UTF-8 bytes on the canvas side and text in the command.
RealTimeCommand shapeCommand(RealTimeAction action, const QByteArray& id, MoxelTypes::ShapeType type)
{
    RealTimeCommand command = RealTimeCommand::make(action, QString::fromUtf8(id));
    command.type = type;
    return command;
}

// The position goes out with its fractions; it is the receiver that cuts it to whole units, in
// _apply.
RealTimeCommand pointCommand(RealTimeAction action, const QByteArray& id, MoxelTypes::ShapeType type,
                             const QPointF& position)
{
    RealTimeCommand command = shapeCommand(action, id, type);
    command.position = position;
    return command;
}

// A shape another hub made live while this board loads has no record for the load to bring: its
// unlock and its deletion, which only ever come live, are all that settle it.
bool settlesUnstoredShape(const RealTimeCommand& command, const RealTimeCommandTarget& canvas)
{
    // The multiple forms do not pass here, so an UnlockMultiple during loading is dropped if it
    // counts as touching existing shapes.
    if (command.action != RealTimeAction::Unlock && command.action != RealTimeAction::Delete)
        return false;
    const ShapeModel* model = canvas.getShapeModel(QUuid(command.uuid));
    // An empty external id is the sign that the shape has no stored record. A shape that is not on
    // the board at all gives false too, and its command is dropped.
    return model && model->externalId().isEmpty();
}

// Names its shapes through ids instead of the single uuid; the type is left to those callers that
// need one.
RealTimeCommand selectionCommand(RealTimeAction action, const QList<QUuid>& ids)
{
    RealTimeCommand command = RealTimeCommand::make(action);
    command.ids = idTexts(ids);
    return command;
}

RealTimeCommand transformCommand(RealTimeAction action, const QByteArray& id, MoxelTypes::ShapeType type,
                                 float rotation, float scale)
{
    RealTimeCommand command = shapeCommand(action, id, type);
    // Angles travel as the canvas's single-precision values, widened.
    command.rotation = double(rotation);
    // Widening a float to double is exact, so the cast back to float in _apply loses nothing that
    // the sender had.
    command.scale = double(scale);
    return command;
}

// Received positions and offsets are applied in whole canvas units.
QPointF wholeUnits(const QPointF& position)
{
    // Cuts towards zero, not down: 12.9 becomes 12 and -12.9 becomes -12. An offset and its
    // opposite therefore stay opposites, and an offset of less than one unit becomes no move.
    return QPointF(std::trunc(position.x()), std::trunc(position.y()));
}

// A value narrowed to single precision. Through a float in memory: GCC 12 at -O2 vectorises the
// two narrowings of a size together and drops the round trip (the value came back unchanged).
double narrowed(double value)
{
    // volatile forces a real store and load, so the rounding to float cannot be optimised away:
    // 0.1 comes back as about 0.10000000149.
    volatile float single = float(value);
    return double(single);
}

// Applied to received sizes only; sendSize puts the size into the command unrounded.
QSizeF singlePrecision(const QSizeF& size)
{
    return QSizeF(narrowed(size.width()), narrowed(size.height()));
}

} // namespace

// Defined out of line so that the interface, which is otherwise purely abstract, has one source
// file to hold its virtual table.
LiveCommandGate::~LiveCommandGate() = default;

MoxelAPIRealTimeListener::MoxelAPIRealTimeListener(QObject* parent)
    : QObject(parent)
{
}

MoxelAPIRealTimeListener::~MoxelAPIRealTimeListener() = default;

void MoxelAPIRealTimeListener::setWhiteboardCanvas(RealTimeCommandTarget* canvas)
{
    // The canvas is borrowed and not deleted here. Null is allowed and makes received commands and
    // items drop with a warning.
    m_canvas = canvas;
    // The target interface need not be a QObject, so the cast looks for one behind it; it gives
    // null for a null canvas or a plain class.
    QObject* object = dynamic_cast<QObject*>(canvas);
    m_canvasObject = object;
    // Remembers that there was an object, so that _target can tell a canvas that has since gone
    // from one that never was a QObject. A plain target cannot be followed this way: its owner has
    // to set another canvas, or null, before destroying it.
    m_canvasIsObject = object != nullptr;
    // Drawings in progress belong to the board that is going.
    m_remotePoints.clear();
}

RealTimeCommandTarget* MoxelAPIRealTimeListener::whiteboardCanvas() const
{
    return _target();
}

RealTimeCommandTarget* MoxelAPIRealTimeListener::_target() const
{
    // m_canvas still holds the old address once the object is gone, so it must not be handed out
    // then. Methods here fetch the canvas through _target for this reason.
    if (m_canvasIsObject && !m_canvasObject)
        return nullptr;
    return m_canvas;
}

// ------------------------------------------------------------------ sending

void MoxelAPIRealTimeListener::onShapeStart(IShape* shape, QPointF position)
{
    if (!shape) {
        LOG_WARN << "No shape to announce";
        return;
    }
    RealTimeCommand command = pointCommand(RealTimeAction::ShapeStart, shape->id(), shape->type(), position);
    // Only the start carries colours and line width. Updates and the end bring id, type and
    // position, so the receiver has to take the style from the start.
    command.lineColor = ShapeJson::colorValue(shape->lineColor());
    command.brushColor = ShapeJson::colorValue(shape->brushColor());
    command.lineWidth = shape->lineWidth();
    _send(command);
}

void MoxelAPIRealTimeListener::onShapeUpdated(QByteArray id, MoxelTypes::ShapeType type, QPointF position)
{
    _send(pointCommand(RealTimeAction::ShapeUpdate, id, type, position));
}

void MoxelAPIRealTimeListener::onShapeEnded(QByteArray id, MoxelTypes::ShapeType type, QPointF position)
{
    _send(pointCommand(RealTimeAction::ShapeEnd, id, type, position));
}

void MoxelAPIRealTimeListener::onShapeReset(QByteArray id, MoxelTypes::ShapeType type)
{
    // No position goes along: the receiver forgets the point count and resets the drawing by its
    // id.
    _send(shapeCommand(RealTimeAction::ShapeReset, id, type));
}

void MoxelAPIRealTimeListener::sendPosition(const QByteArray& id, MoxelTypes::ShapeType type, const QPointF& position)
{
    _send(pointCommand(RealTimeAction::Position, id, type, position));
}

void MoxelAPIRealTimeListener::sendPositionMultiple(const QList<QUuid>& ids, MoxelTypes::ShapeType type,
                                                    const QPointF& offset)
{
    RealTimeCommand command = selectionCommand(RealTimeAction::PositionMultiple, ids);
    command.type = type;
    // The position field carries an offset here, shared by all the ids. The receiver truncates it
    // like a position: (3.7, -2.2) moves the shapes by (3, -2).
    command.position = offset;
    _send(command);
}

void MoxelAPIRealTimeListener::sendEndPosition(const QByteArray& id, MoxelTypes::ShapeType type, const QPointF& position)
{
    _send(pointCommand(RealTimeAction::EndPosition, id, type, position));
}

void MoxelAPIRealTimeListener::sendEndPositionMultiple(const QList<QUuid>& ids, MoxelTypes::ShapeType type)
{
    // The end of a group move repeats no offset; the receiving call takes only ids and type.
    RealTimeCommand command = selectionCommand(RealTimeAction::EndPositionMultiple, ids);
    command.type = type;
    _send(command);
}

void MoxelAPIRealTimeListener::sendSize(const QByteArray& id, MoxelTypes::ShapeType type, const QSizeF& size)
{
    RealTimeCommand command = shapeCommand(RealTimeAction::Size, id, type);
    command.size = size;
    _send(command);
}

void MoxelAPIRealTimeListener::sendTransformation(const QByteArray& id, MoxelTypes::ShapeType type, float rotation,
                                                  float scale)
{
    _send(transformCommand(RealTimeAction::Transformation, id, type, rotation, scale));
}

void MoxelAPIRealTimeListener::sendEndTransformation(const QByteArray& id, MoxelTypes::ShapeType type, float rotation,
                                                     float scale)
{
    _send(transformCommand(RealTimeAction::EndTransformation, id, type, rotation, scale));
}

void MoxelAPIRealTimeListener::sendText(const QByteArray& id, MoxelTypes::ShapeType type, const QString& text)
{
    // Not even copied when it could never fit: every UTF-16 unit is a byte at least.
    if (text.size() > RealTimeCodec::maxCommandBytes) {
        LOG_WARN << "Text of" << id << "not sent live:" << text.size() << "characters, more than a command holds";
        return;
    }
    // Passing the check above does not promise that the text fits: characters outside ASCII take
    // two or more bytes in UTF-8, and the other fields need room as well. The final word is the
    // encoder's, in _send.
    RealTimeCommand command = shapeCommand(RealTimeAction::Text, id, type);
    command.text = text;
    _send(command);
}

void MoxelAPIRealTimeListener::sendLock(const QByteArray& id)
{
    // Locks, unlocks and deletions name the shape by id alone, and the type is not set; _apply
    // does not pass one on for them either.
    _send(RealTimeCommand::make(RealTimeAction::Lock, QString::fromUtf8(id)));
}

void MoxelAPIRealTimeListener::sendLockMultiple(const QList<QUuid>& ids)
{
    _send(selectionCommand(RealTimeAction::LockMultiple, ids));
}

void MoxelAPIRealTimeListener::sendUnlock(const QByteArray& id)
{
    _send(RealTimeCommand::make(RealTimeAction::Unlock, QString::fromUtf8(id)));
}

void MoxelAPIRealTimeListener::sendUnlockMultiple(const QList<QUuid>& ids)
{
    _send(selectionCommand(RealTimeAction::UnlockMultiple, ids));
}

void MoxelAPIRealTimeListener::sendDelete(const QByteArray& id)
{
    _send(RealTimeCommand::make(RealTimeAction::Delete, QString::fromUtf8(id)));
}

void MoxelAPIRealTimeListener::sendExternalId(const QByteArray& id, const QByteArray& externalId)
{
    RealTimeCommand command = RealTimeCommand::make(RealTimeAction::ExternalId, QString::fromUtf8(id));
    // On a receiving board, a shape without an external id is treated by settlesUnstoredShape as
    // not stored yet, so this command can change what is let through during loading.
    command.externalId = QString::fromUtf8(externalId);
    _send(command);
}

void MoxelAPIRealTimeListener::sendContentAdded(const QByteArray&, const QUrl&, const QPointF&, const QSizeF&,
                                                const QByteArray&, qint64)
{
}

void MoxelAPIRealTimeListener::_send(const RealTimeCommand& unnamed)
{
    // Works on a copy, so the origin and the board are filled in here for every command and
    // callers need not set them.
    RealTimeCommand command = unnamed;
    command.origin = m_origin;
    // Without a gate the board stays empty, which a receiving gate reads as a command that names
    // no board.
    command.board = m_gate ? m_gate->boardOnShow() : QString();
    const QByteArray text = RealTimeCodec::encode(command);
    // Empty text is the encoder's refusal. The command is dropped as a whole, never shortened, and
    // the caller is not told.
    if (text.isEmpty()) {
        LOG_WARN << "Command" << int(command.action) << "for" << command.uuid << "not sent: longer than"
                 << RealTimeCodec::maxCommandBytes << "bytes, or a number that is not finite";
        return;
    }
    sendRealTimeCommand(QString::fromUtf8(text));
}

// ------------------------------------------------------------------ receiving

void MoxelAPIRealTimeListener::onRealTimeCommandReceive(QString cmd)
{
    // Looked up before decoding, so a text that has no board to go to costs no parsing.
    RealTimeCommandTarget* canvas = _target();
    if (!canvas) {
        LOG_WARN << "No target defined";
        return;
    }
    RealTimeCommand command;
    QByteArray reason;
    // The command may be used only after Decoded; the other results all return below. The reason
    // completes the log line for Malformed.
    const RealTimeCodec::Result result = RealTimeCodec::decode(cmd, &command, &reason);
    switch (result) {
    case RealTimeCodec::Result::Decoded:
        break;
    case RealTimeCodec::Result::NotAnObject:
        LOG_WARN << "No json received";
        return;
    case RealTimeCodec::Result::UnknownAction:
        // A command of a newer hub: nothing this one knows to do with it.
        return;
    case RealTimeCodec::Result::TooLong:
        LOG_WARN << "Command of" << cmd.size() << "characters dropped: longer than" << RealTimeCodec::maxCommandBytes
                 << "bytes";
        return;
    case RealTimeCodec::Result::Malformed:
        // Only the first 200 characters are logged, so that a long command cannot flood the log.
        LOG_WARN << "Command dropped, no valid" << reason << ":" << cmd.left(200);
        return;
    }
    // The board's owner decides whether it counts for the board on show.
    if (m_gate && !m_gate->admits(command.board))
        return;
    // While the board loads, commands on existing shapes are dropped rather than queued, apart
    // from those that settle an unstored shape. Commands that do not touch existing shapes go on
    // to _apply. The gate comes first, so a command for another board never reaches the canvas
    // lookup.
    if (RealTimeCommand::touchesExistingShapes(command.action) && canvas->isLoading()
        && !settlesUnstoredShape(command, *canvas))
        return;
    _apply(command, canvas);
}

// Tells whether a received update may go to the canvas, and counts it if the drawing is known.
bool MoxelAPIRealTimeListener::_countPoint(const QString& id)
{
    auto drawing = m_remotePoints.find(id);
    // No accepted start is on record for this id, so there is nothing to count and the update is
    // passed on.
    if (drawing == m_remotePoints.end())
        return true;
    // The count starts at 1 for the start's own point. With a limit of N, N - 1 updates pass and
    // bring it to N; the next one logs the warning and sets N + 1, and from then on updates are
    // dropped silently. The end of the drawing is not counted and still gets through.
    if (*drawing >= ShapeJson::maxPenPoints) {
        if (*drawing == ShapeJson::maxPenPoints)
            LOG_WARN << "Live drawing" << id << "reached" << ShapeJson::maxPenPoints << "points; further points dropped";
        *drawing = ShapeJson::maxPenPoints + 1;
        return false;
    }
    ++*drawing;
    return true;
}

void MoxelAPIRealTimeListener::_startDrawing(const RealTimeCommand& command, MoxelTypes::ShapeType type,
                                             const QPointF& position, RealTimeCommandTarget* canvas)
{
    // A second start of a counted drawing takes no new place, so the limit does not apply to it.
    // The sweep runs only when all places are taken.
    if (!m_remotePoints.contains(command.uuid) && m_remotePoints.size() >= maxRemoteDrawings) {
        // Drawings the canvas ended itself (a hub that left, a board switch) make room.
        for (auto it = m_remotePoints.begin(); it != m_remotePoints.end();) {
            // Advance only past entries that stay: erase already returns the next one, and the
            // erased iterator may not be used again.
            if (canvas->isDrawingOpen(it.key()))
                ++it;
            else
                it = m_remotePoints.erase(it);
        }
        // Still full after the sweep means that the canvas has every counted drawing open, so the
        // new one is refused before the canvas hears of it.
        if (m_remotePoints.size() >= maxRemoteDrawings) {
            LOG_WARN << "Live drawing" << command.uuid << "dropped:" << maxRemoteDrawings
                     << "drawings of other hubs are open already";
            return;
        }
    }
    // The position is already in whole units, from _apply. Once opened, the count is set to 1 even
    // if an old entry was left under this id.
    const bool opened = canvas->startDrawing(command.uuid, type, position, ShapeJson::color(QRgb(command.lineColor)),
                                             command.lineWidth, ShapeJson::color(QRgb(command.brushColor)),
                                             command.origin);
    // A start the canvas refused holds no place; a second start of an open drawing keeps its count.
    if (opened)
        m_remotePoints.insert(command.uuid, 1);
    else if (!canvas->isDrawingOpen(command.uuid))
        m_remotePoints.remove(command.uuid);
}

// Expects a canvas that is not null and a command that has passed the gate and the loading check;
// nothing is checked again here.
void MoxelAPIRealTimeListener::_apply(const RealTimeCommand& command, RealTimeCommandTarget* canvas)
{
    const auto type = MoxelTypes::ShapeType(command.type);
    // Worked out for every action, though only some use it. For PositionMultiple it is the offset.
    const QPointF position = wholeUnits(command.position);
    const auto rotation = float(command.rotation);
    const auto scale = float(command.scale);
    switch (command.action) {
    case RealTimeAction::ShapeStart:
        _startDrawing(command, type, position, canvas);
        break;
    case RealTimeAction::ShapeUpdate:
        if (_countPoint(command.uuid))
            canvas->updateDrawing(command.uuid, type, position);
        break;
    case RealTimeAction::ShapeEnd:
        // The count goes first, which frees the place whatever the canvas then does with the end.
        // Removing an unknown id does nothing.
        m_remotePoints.remove(command.uuid);
        canvas->endDrawing(command.uuid, type, position, false);
        break;
    case RealTimeAction::ShapeReset:
        m_remotePoints.remove(command.uuid);
        canvas->resetDrawing(command.uuid, type);
        break;
    case RealTimeAction::Position:
        canvas->applyPosition(command.uuid, type, position);
        break;
    case RealTimeAction::PositionMultiple:
        canvas->applyPositionMultiple(command.ids, type, position);
        break;
    case RealTimeAction::EndPosition:
        canvas->applyEndPosition(command.uuid, type, position);
        break;
    case RealTimeAction::EndPositionMultiple:
        canvas->applyEndPositionMultiple(command.ids, type);
        break;
    case RealTimeAction::Size:
        canvas->applySize(command.uuid, type, singlePrecision(command.size));
        break;
    case RealTimeAction::Transformation:
        canvas->applyTransformation(command.uuid, type, rotation, scale);
        break;
    case RealTimeAction::EndTransformation:
        canvas->applyEndTransformation(command.uuid, type, rotation, scale);
        break;
    case RealTimeAction::Text:
        canvas->applyText(command.uuid, type, command.text);
        break;
    case RealTimeAction::Lock:
        canvas->applyLock(command.uuid);
        break;
    case RealTimeAction::LockMultiple:
        canvas->applyLockMultiple(command.ids);
        break;
    case RealTimeAction::Unlock:
        canvas->applyUnlock(command.uuid);
        break;
    case RealTimeAction::UnlockMultiple:
        canvas->applyUnlockMultiple(command.ids);
        break;
    case RealTimeAction::Delete:
        canvas->applyDelete(QUuid(command.uuid), false);
        break;
    case RealTimeAction::ImageAdded:
        // TolerantMode lets QUrl mend small mistakes in the address, such as a stray percent sign,
        // instead of giving an invalid URL.
        canvas->addImage(command.uuid, QUrl(command.url, QUrl::TolerantMode), position, singlePrecision(command.size),
                         command.externalId, command.creationTs);
        break;
    case RealTimeAction::OfficeDocumentAdded:
        canvas->addOfficeDocument(command.uuid, QUrl(command.url, QUrl::TolerantMode), position,
                                  singlePrecision(command.size), command.externalId, command.creationTs);
        break;
    case RealTimeAction::ExternalId:
        canvas->applyExternalId(command.uuid, command.externalId);
        break;
    }
}

// ------------------------------------------------------------------ items of the cloud service

std::unique_ptr<ShapeModel> MoxelAPIRealTimeListener::_serviceItem(RealTimeCommandTarget* canvas, const QString& itemId,
                                                                   qlonglong creationTs, qlonglong lastModificationTs,
                                                                   const QJsonObject& itemContent) const
{
    // Both callers pass _target() on unchecked. Null comes back for a missing canvas as well as
    // for a refused item, so testing the model is enough for them before they use the canvas.
    if (!canvas) {
        LOG_WARN << "No target defined";
        return nullptr;
    }
    std::unique_ptr<ShapeModel> model = shapeFromServiceItem(itemContent, itemId, creationTs, lastModificationTs);
    if (!model)
        return nullptr;
    // Either date out of range refuses the whole item; the model built above is freed on return.
    if (!ShapeJson::isDate(double(creationTs)) || !ShapeJson::isDate(double(lastModificationTs))) {
        LOG_WARN << "Item" << itemId << "refused: dates" << creationTs << lastModificationTs << "out of range";
        return nullptr;
    }
    return model;
}

void MoxelAPIRealTimeListener::onCreateItemPersistenceReceive(QString, QString itemId, qlonglong creationTs,
                                                              qlonglong lastModificationTs, QJsonObject itemContent)
{
    RealTimeCommandTarget* canvas = _target();
    std::unique_ptr<ShapeModel> model = _serviceItem(canvas, itemId, creationTs, lastModificationTs, itemContent);
    if (!model)
        return;
    // Creation never replaces a shape: an item delivered twice is added once, and changes have to
    // come as updates.
    if (canvas->getShapeModel(model->uuid())) {
        LOG_WARN << "Item" << itemId << "is on the board already as" << model->id();
        return;
    }
    // release() hands the model over to the canvas, and the local pointer is null afterwards. The
    // log line that reads the model therefore has to come before this.
    canvas->addShapeFromModel(model.release(), false, true);
}

void MoxelAPIRealTimeListener::onUpdateItemPersistenceReceive(QString, QString itemId, qlonglong creationTs,
                                                              qlonglong lastModificationTs, QJsonObject itemContent)
{
    RealTimeCommandTarget* canvas = _target();
    std::unique_ptr<ShapeModel> model = _serviceItem(canvas, itemId, creationTs, lastModificationTs, itemContent);
    if (!model)
        return;
    const ShapeModel* current = canvas->getShapeModel(model->uuid());
    // An update never creates its shape; if the item is not on the board, the update is dropped.
    if (!current) {
        LOG_WARN << "Impossible to retrieve item";
        return;
    }
    // Updates may arrive out of order: one no newer than the shape on the board is stale.
    if (lastModificationTs <= current->modificationDate()) {
        LOG_INFO << "Item" << itemId << "of" << lastModificationTs << "not applied: the board has"
                 << current->modificationDate();
        return;
    }
    // The received model is passed on whole, and ownership goes with it. current must not be
    // relied on after this call, since the canvas may have replaced the shape's model.
    canvas->applyShapeModel(model.release());
}

void MoxelAPIRealTimeListener::onDeleteItemPersistenceReceive(QString, qlonglong, QStringList)
{
}
