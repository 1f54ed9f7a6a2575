#include "canvas/GivenUpWrites.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/OpenBoard.h"
#include "canvas/ServiceWrites.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

GivenUpWrites::GivenUpWrites(const OpenBoard& board, const WhiteboardTarget& target, const BoardPersistence& persistence,
                             const ServiceWrites& writes)
    : m_board(board)
    , m_target(target)
    , m_store(persistence)
    , m_writes(writes)
{
}

void GivenUpWrites::putBack(const BoardKey& board, const QUuid& shape, const QByteArray& externalId)
{
    if (board.second.isEmpty() || shape.isNull())
        return;
    m_toRead[board].append({ shape, externalId });
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &GivenUpWrites::_read);
}

void GivenUpWrites::_read()
{
    m_scheduled = false;
    const QHash<BoardKey, QList<Shape>> toRead = std::exchange(m_toRead, {});
    PersistenceAPI* persistence = m_store.persistence();
    for (auto it = toRead.cbegin(); it != toRead.cend(); ++it) {
        // A board no longer on show shows the service's word when it is loaded again.
        if (it.key() != m_board.openBoard() || !persistence)
            continue;
        const quint64 request = persistence->retrieveCanvas(it.key().first, it.key().second);
        if (request != 0)
            m_reads.insert(request, { it.key(), it.value() });
    }
}

bool GivenUpWrites::answered(quint64 request, const BoardKey& board, const CanvasItemsMap& items)
{
    const auto read = m_reads.find(request);
    if (read == m_reads.end())
        return false;
    const QList<Shape> shapes = read->second;
    m_reads.erase(read);
    _putBack(board, shapes, items);
    return true;
}

bool GivenUpWrites::failed(quint64 request, int error)
{
    const auto read = m_reads.find(request);
    if (read == m_reads.end())
        return false;
    LOG_WARN << "Board" << read->first.second << "could not be read for" << read->second.size()
             << "shapes given up:" << error << "; its next load shows what is stored";
    m_reads.erase(read);
    return true;
}

bool GivenUpWrites::_changedSince(const QUuid& shape, const QByteArray& externalId) const
{
    if (m_writes.waitingOf(shape) || m_writes.creationOf(shape) || m_writes.retryOf(shape.toString().toUtf8()))
        return true;
    return !externalId.isEmpty()
        && (m_writes.updatesOf(externalId) > 0 || m_writes.behindOf(externalId) || m_writes.retryOfRecord(externalId)
            || !m_writes.inFlightWith(externalId).isEmpty());
}

void GivenUpWrites::_putBack(const BoardKey& board, const QList<Shape>& shapes, const CanvasItemsMap& items)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!whiteboard || board != m_board.openBoard())
        return;
    for (const Shape& given : shapes) {
        IShape* shown = whiteboard->getShape(given.id);
        const QByteArray showing = shown ? shown->externalId() : given.externalId;
        if (_changedSince(given.id, showing)) {
            LOG_INFO << "Shape" << given.id << "is not put back: a newer change of it is under way";
            continue;
        }
        const CanvasItem* stored = items.value(given.id);
        ShapeModel* record = stored ? stored->model() : nullptr;
        if (!record) {
            // Never stored, or deleted since: it goes.
            if (shown) {
                LOG_INFO << "Shape" << given.id << "is not stored: it goes";
                shown->setCurrentState(MoxelTypes::Drawing);
                whiteboard->deleteItem(shown, false);
            }
            continue;
        }
        const QByteArray externalId = stored->externalId();
        if (shown) {
            // The stored state replaces the one that could not be stored.
            LOG_INFO << "Shape" << given.id << "is put back as record" << externalId << "holds it";
            if (shown->externalId().isEmpty()) {
                shown->setExternalId(externalId);
                if (shown->model())
                    shown->model()->setExternalId(externalId);
            }
            QJsonObject state;
            record->toJson(state);
            whiteboard->updateItemWithInfo(QString::fromUtf8(externalId), QJsonDocument(state), qint64(record->modificationDate()));
            continue;
        }
        // An erasure that could not be stored: the shape comes back as stored.
        LOG_INFO << "Shape" << given.id << "comes back as record" << externalId << "holds it";
        QJsonObject state;
        record->toJson(state);
        ShapeModel* model = ShapeFactory::getInstance().create(state);
        if (!model)
            continue;
        model->setExternalId(externalId);
        auto* picture = qobject_cast<ImageModel*>(model);
        if (picture && model->type() == MoxelTypes::Image && !picture->url().isEmpty())
            whiteboard->addImageByModelWithUrl(picture, false, true);
        else
            whiteboard->addShapeFromModel(model, false, true);
    }
}
