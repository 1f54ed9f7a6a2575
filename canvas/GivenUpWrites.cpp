/*
 * Brings shapes whose writes were given up back to their stored state, in steps spread over turns
 * of the event loop. putBack() queues a shape under its board, _read() turns each queue into one
 * request, and answered() matches the reply by its request number and moves the result to
 * m_toPutBack, which _putBackSome() works off in slices. Between these steps the person may open
 * another board, so the open board is compared again at each of them. announced() strikes out
 * shapes that a newer change has overtaken, and failed() ends a read that brought nothing.
 */
#include "canvas/GivenUpWrites.h"

#include "app/Logging.h"
#include "app/TurnBudget.h"
#include "canvas/BoardPersistence.h"
#include "canvas/ItemsDisposal.h"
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
#include <QTimer>

#include <algorithm>

// The four parts are kept as references and must outlive this object.
GivenUpWrites::GivenUpWrites(const OpenBoard& board, const WhiteboardTarget& target, const BoardPersistence& persistence,
                             const ServiceWrites& writes)
    : m_board(board)
    , m_target(target)
    , m_store(persistence)
    , m_writes(writes)
    , m_readTimer(new QTimer(this))
    , m_putBackTimer(new QTimer(this))
{
    m_readTimer->setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, so many shapes given up in
    // one go are gathered into a single _read().
    m_readTimer->setInterval(0);
    connect(m_readTimer, &QTimer::timeout, this, &GivenUpWrites::_read);
    m_putBackTimer->setSingleShot(true);
    m_putBackTimer->setInterval(0);
    connect(m_putBackTimer, &QTimer::timeout, this, &GivenUpWrites::_putBackSome);
}

GivenUpWrites::~GivenUpWrites()
{
    // The timers go with their parent, but the items in m_toPutBack are plain pointers that nobody
    // else holds for this class.
    _dropToPutBack();
}

void GivenUpWrites::_dropToPutBack()
{
    QList<CanvasItem*> items;
    for (const Stored& stored : qAsConst(m_toPutBack))
        if (stored.item)
            items.append(stored.item);
    // The list is emptied before the items are disposed of, so that it never points to items
    // already handed away. A put-back timer still running then finds nothing to do.
    m_toPutBack.clear();
    if (!items.isEmpty())
        ItemsDisposal::dispose(items);
}

int GivenUpWrites::pending() const
{
    // A read on its way counts as one, however many shapes it asks for: 3 shapes to put back, 1
    // read of 5 shapes and 2 waiting give 6.
    int shapes = m_toPutBack.size() + m_reads.size();
    for (const QList<Shape>& waiting : m_toRead)
        shapes += waiting.size();
    return shapes;
}

void GivenUpWrites::putBack(const BoardKey& board, const QUuid& shape, const QByteArray& externalId)
{
    // Without a board id there is nothing to read, and without a shape id nothing to look up in
    // the answer.
    if (board.second.isEmpty() || shape.isNull())
        return;
    m_toRead[board].append({ shape, externalId });
    m_readTimer->start();
}

void GivenUpWrites::_read()
{
    PersistenceAPI* persistence = m_store.persistence();
    for (auto it = m_toRead.begin(); it != m_toRead.end();) {
        // A board no longer on show shows the service's word when it is loaded again.
        if (it.key() != m_board.openBoard() || !persistence) {
            // erase() returns the next entry, so the loop steps forward only where an entry stays.
            it = m_toRead.erase(it);
            continue;
        }
        // One read of a board at a time: what is given up meanwhile goes with the next.
        const bool reading = std::any_of(m_reads.cbegin(), m_reads.cend(), [&it](const Read& read) { return read.board == it.key(); });
        // The entry stays queued without a timer of its own: answered() or failed() starts _read()
        // again once the read under way has ended.
        if (reading) {
            ++it;
            continue;
        }
        QSet<QUuid> shapes;
        for (const Shape& shape : it.value())
            shapes.insert(shape.id);
        const quint64 request = persistence->retrieveShapes(it.key().first, it.key().second, shapes);
        // A request number of 0 is taken as no read sent: no answer is awaited, and the shapes
        // leave the queue all the same.
        if (request != 0)
            m_reads.insert(request, { it.key(), it.value() });
        it = m_toRead.erase(it);
    }
}

bool GivenUpWrites::answered(quint64 request, const BoardKey& board, CanvasItemsMap& items)
{
    const auto found = m_reads.find(request);
    // False tells the caller that the answer belongs to another reader, and items is left
    // untouched.
    if (found == m_reads.end())
        return false;
    // This must be a copy, since the entry it comes from is erased next.
    const Read read = found.value();
    m_reads.erase(found);
    // This comes before the board is compared, so that shapes waiting for this read are asked for
    // even when its answer is of no more use.
    if (!m_toRead.isEmpty())
        m_readTimer->start();
    // The answer is still this class's own, hence true, but nothing is taken out of items: all of
    // them stay with the caller.
    if (board != m_board.openBoard() || board != read.board)
        return true;
    // What the service holds of each, kept for the turns that put them back (read then).
    if (m_putBackBoard != board)
        _dropToPutBack();
    m_putBackBoard = board;
    for (const Shape& shape : read.shapes) {
        Stored stored { shape.id, shape.externalId, nullptr };
        // take() removes the item from the caller's map, so that the caller does not delete what
        // is held here. A shape without an item keeps a null one, which _putBackOne() reads as not
        // stored.
        if (CanvasItem* item = items.take(shape.id); item && item->model()) {
            stored.externalId = item->externalId();
            stored.item = item;
        }
        m_toPutBack.append(stored);
    }
    m_putBackTimer->start();
    return true;
}

void GivenUpWrites::announced(const QByteArray& externalId)
{
    // Shapes never stored have an empty record id too, so an empty one would match all of them.
    if (externalId.isEmpty() || pending() == 0)
        return;
    const auto forRecord = [&externalId](const auto& shape) { return shape.externalId == externalId; };
    // Shapes still in m_toRead are left there: their read is yet to be sent and will bring the
    // announced change with it.
    for (Read& read : m_reads)
        read.shapes.erase(std::remove_if(read.shapes.begin(), read.shapes.end(), forRecord), read.shapes.end());
    m_toPutBack.erase(std::remove_if(m_toPutBack.begin(), m_toPutBack.end(), forRecord), m_toPutBack.end());
}

bool GivenUpWrites::failed(quint64 request, int error)
{
    const auto found = m_reads.find(request);
    if (found == m_reads.end())
        return false;
    // The shapes of a failed read are not queued again; only those that waited behind it are asked
    // for.
    LOG_WARN << "Board" << found->board.second << "could not be read for" << found->shapes.size()
             << "shapes given up:" << error << "; its next load shows what is stored";
    m_reads.erase(found);
    if (!m_toRead.isEmpty())
        m_readTimer->start();
    return true;
}

void GivenUpWrites::_putBackSome()
{
    if (m_putBackBoard != m_board.openBoard()) {
        _dropToPutBack();
        return;
    }
    const QDeadlineTimer turn = TurnBudget::slice(turnBudgetMs);
    // The first shape is put back even if the time is used up already, so the list gets shorter
    // each turn and cannot stall.
    for (int done = 0; !m_toPutBack.isEmpty() && (done == 0 || !turn.hasExpired()); ++done) {
        const Stored stored = m_toPutBack.takeFirst();
        _putBackOne(m_putBackBoard, stored);
        delete (stored.item ? stored.item->model() : nullptr);
    }
    if (!m_toPutBack.isEmpty())
        m_putBackTimer->start();
}

bool GivenUpWrites::_changedSince(const QUuid& shape, const QByteArray& externalId) const
{
    // A shape's writes are found under two keys, its own id and its record's. One without a record
    // can only have the first kind, so the second test is skipped for it.
    if (m_writes.waitingOf(shape) || m_writes.creationOf(shape) || m_writes.retryOf(shape.toString().toUtf8()))
        return true;
    return !externalId.isEmpty()
        && (m_writes.updatesOf(externalId) > 0 || m_writes.behindOf(externalId) || m_writes.retryOfRecord(externalId)
            || !m_writes.inFlightWith(externalId).isEmpty());
}

void GivenUpWrites::_putBackOne(const BoardKey& board, const Stored& stored)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!whiteboard || board != m_board.openBoard())
        return;
    // An object left empty means that the service holds nothing of the shape.
    QJsonObject state;
    if (stored.item && stored.item->model())
        stored.item->model()->toJson(state);
    IShape* shown = whiteboard->getShape(stored.id);
    // The record id of the shape on show comes first, as it may have received one since its write
    // was given up. The stored one serves a shape that was erased.
    if (_changedSince(stored.id, shown ? shown->externalId() : stored.externalId)) {
        LOG_INFO << "Shape" << stored.id << "is not put back: a newer change of it is under way";
        return;
    }
    if (state.isEmpty()) {
        // Never stored, or deleted since: it goes.
        if (shown) {
            LOG_INFO << "Shape" << stored.id << "is not stored: it goes";
            shown->setCurrentState(MoxelTypes::Drawing);
            whiteboard->deleteItem(shown, false);
        }
        return;
    }
    const qint64 version = qint64(state.value(QStringLiteral("modificationDate")).toDouble());
    if (shown) {
        // The stored state replaces the one that could not be stored, whatever version the shape
        // names: an announcement of its creation heard after the change gives it the stored
        // version while it still shows the change.
        if (shown->externalId().isEmpty()) {
            // updateItemWithInfo() is given a record id and not the shape, so the shape and its
            // model must carry that id beforehand.
            shown->setExternalId(stored.externalId);
            if (shown->model())
                shown->model()->setExternalId(stored.externalId);
        }
        // With 0 here, a stored version of 500 is newer than the shape's, even if the shape named
        // 500 already.
        if (shown->model())
            shown->model()->setModificationDate(0);
        whiteboard->updateItemWithInfo(QString::fromUtf8(stored.externalId), QJsonDocument(state), version);
        return;
    }
    // An erasure that could not be stored: the shape comes back as stored.
    ShapeModel* model = ShapeFactory::getInstance().create(state);
    if (!model)
        return;
    LOG_INFO << "Shape" << stored.id << "comes back as record" << stored.externalId << "holds it";
    // The record id is set before the shape is added, so that it enters the board already tied to
    // its record.
    model->setExternalId(stored.externalId);
    auto* picture = qobject_cast<ImageModel*>(model);
    // Only a picture with a URL takes the way by URL; one without it is added like other shapes.
    if (picture && model->type() == MoxelTypes::Image && !picture->url().isEmpty())
        whiteboard->addImageByModelWithUrl(picture, false, true);
    else
        whiteboard->addShapeFromModel(model, false, true);
}
