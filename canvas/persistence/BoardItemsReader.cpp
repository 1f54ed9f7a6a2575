/*
 * Reads a board's answer in two stages and collects the shapes as canvas items by uuid. The
 * constructor posts _readAnswer to a worker; its result returns through a queued call to
 * _answerRead, which stores the records and hands the contents to the decoder. The decoder reports
 * each model to _decoded by index and then calls _finished. The index ties the stages together:
 * contents and m_records must stay parallel. Items stay the reader's until takeItems.
 */
#include "canvas/persistence/BoardItemsReader.h"

#include "app/Logging.h"
#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "network/rest/records/HubBoardInfo.h"
#include "whiteboard/BoardDecoder.h"
#include "whiteboard/shapes/ShapeData.h"
#include "whiteboard/shapes/ShapeJsonReader.h"
#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/shapes/ShapeServices.h"

#include <QPointer>

#include <algorithm>

BoardItemsReader::BoardItemsReader(const QByteArray& canvasId, const QByteArray& boardId, quint64 request,
                                   const QByteArray& answer, QObject* parent, const QSet<QUuid>& only)
    : QObject(parent)
    , m_canvasId(canvasId)
    , m_boardId(boardId)
    , m_request(request)
    , m_decoder(new BoardDecoder(ShapeServices::processWide(), 0, this))
    , m_alive(std::make_shared<BoardItemsReader*>(this))
{
    connect(m_decoder, &BoardDecoder::shapeDecoded, this, &BoardItemsReader::_decoded);
    connect(m_decoder, &BoardDecoder::finished, this, &BoardItemsReader::_finished);
    // The record is read on a worker; the relay, of this thread, brings it back here and goes.
    auto* relay = new QObject;
    WorkerExecutorPool* pool = ShapeServices::processWide().workers;
    WorkerExecutor* worker = pool->acquire();
    const std::shared_ptr<BoardItemsReader*> alive = m_alive;
    // Everything is captured by copy and nothing through this, because the reader may be deleted
    // while the worker is still reading.
    worker->post([answer, only, relay, alive, worker, pool] {
        auto read = std::make_shared<Answer>(_readAnswer(answer, only));
        QMetaObject::invokeMethod(
            relay,
            [relay, alive, read] {
                relay->deleteLater();
                // The pointer is read here and cleared in the destructor, both on the GUI thread,
                // so it needs no lock.
                if (BoardItemsReader* reader = *alive)
                    reader->_answerRead(*read);
            },
            Qt::QueuedConnection);
        pool->release(worker);
    });
}

BoardItemsReader::~BoardItemsReader()
{
    *m_alive = nullptr;
    // The decoder is a child and is destroyed only after this body, so it is stopped before the
    // items go.
    m_decoder->cancel();
    for (CanvasItem* item : qAsConst(m_items))
        delete (item ? item->model() : nullptr);
}

CanvasItemsMap BoardItemsReader::takeItems()
{
    CanvasItemsMap items;
    // The swap leaves the reader's map empty: the destructor then deletes nothing the caller
    // holds, and a second call returns an empty map.
    items.swap(m_items);
    return items;
}

BoardItemsReader::Answer BoardItemsReader::_readAnswer(const QByteArray& text, const QSet<QUuid>& only)
{
    Answer answer;
    const QSharedPointer<Plovant::HubBoardInfo> board = Plovant::HubBoardInfo::parseFromJson(text);
    if (!board)
        return answer;
    answer.isBoard = true;
    answer.undoEnabled = board->undoEnabled();
    answer.redoEnabled = board->redoEnabled();
    const QList<Plovant::BoardItem> items = board->items();
    answer.contents.reserve(items.size());
    answer.records.reserve(items.size());
    for (const Plovant::BoardItem& item : items) {
        if (!only.isEmpty()) {
            // Read for its shape's uuid alone; an item that is no shape is none of those asked for.
            ShapeData shape;
            if (ShapeJsonReader::read(item.content().toUtf8(), &shape) != ShapeJsonReader::Read
                || !only.contains(QUuid(shape.uuid)))
                continue;
        }
        // Both lists grow together, so a place in one is the same place in the other. If only the
        // third of three items is wanted, it gets index 0 in both.
        answer.contents.append(item.content());
        answer.records.append({ item.uuid().toUtf8(), item.creationTs(), item.lastModificationTs() });
    }
    return answer;
}

void BoardItemsReader::_answerRead(const Answer& answer)
{
    if (!answer.isBoard) {
        emit notABoard();
        return;
    }
    // Set before decoding starts, since _decoded looks its record up here by index.
    m_records = answer.records;
    // A slot of boardRead may delete the reader; the guard then keeps m_decoder from being
    // touched.
    const QPointer<BoardItemsReader> self(this);
    emit boardRead(answer.undoEnabled, answer.redoEnabled);
    if (self)
        m_decoder->decode(answer.contents);
}

void BoardItemsReader::_decoded(int index, ShapeModel* model)
{
    Record& record = m_records[index];
    record.read = true;
    // The service's times replace those the content carries.
    model->setExternalId(record.uuid);
    model->setCreationDate(double(record.creationTs));
    model->setModificationDate(record.lastModificationTs);
    auto* item = new CanvasItem(model);
    // Of two records of one shape, every hub shows the one stored first (the earlier creation
    // time, then the lower id); the other is nobody's and goes with its model.
    if (CanvasItem* other = m_items.value(item->uuid())) {
        const qint64 otherTs = qint64(other->model()->creationDate());
        // With times 100 and 200 the one of 100 stays, whichever was decoded first. With 100
        // twice, id "a" stays over "b", so the outcome does not depend on decoding order.
        const bool keepOther = otherTs < record.creationTs
            || (otherTs == record.creationTs && other->externalId() < record.uuid);
        LOG_WARN << "Shape" << item->uuid() << "is stored twice on board" << m_boardId << ", as" << other->externalId()
                 << "and" << record.uuid;
        // Keeps each record listed once. For three records a, b and c of one shape, the first
        // clash adds a and b; the second adds only c, because the survivor of the first is already
        // there.
        const auto known = [this](const QByteArray& id) {
            return std::any_of(m_repeated.cbegin(), m_repeated.cend(), [&id](const Repeated& r) { return r.externalId == id; });
        };
        if (!known(other->externalId()))
            m_repeated.append({ item->uuid(), other->externalId(), otherTs });
        if (!known(record.uuid))
            m_repeated.append({ item->uuid(), record.uuid, record.creationTs });
        if (keepOther) {
            delete model;
            return;
        }
        // The insert below overwrites the entry under this uuid, so the deleted item's pointer
        // does not stay in the map.
        delete other->model();
    }
    m_items.insert(item->uuid(), item);
}

void BoardItemsReader::_finished()
{
    // The decoder said why for each; the service's id says which.
    for (const Record& record : qAsConst(m_records))
        if (!record.read)
            LOG_WARN << "Board item" << record.uuid << "is not a shape this program builds: left out";
    // Set before the signal, so that a slot of done() already finds isDone() true.
    m_done = true;
    emit done();
}
