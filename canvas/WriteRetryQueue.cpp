#include "canvas/WriteRetryQueue.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/MediaUploads.h"
#include "canvas/OpenBoard.h"
#include "canvas/WritesInFlight.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QTimer>

using Write = ServiceWrite;

WriteRetryQueue::WriteRetryQueue(const OpenBoard& board, const BoardSharedModel& sharedModel,
                                 const BoardPersistence& persistence, WritesInFlight& inFlight,
                                 const MediaUploads& uploads)
    : m_board(board)
    , m_shared(sharedModel)
    , m_store(persistence)
    , m_inFlight(inFlight)
    , m_uploads(uploads)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &WriteRetryQueue::_run);
}

bool WriteRetryQueue::isEmpty() const
{
    return m_retries.isEmpty() && m_inFlight.retries() == 0;
}

int WriteRetryQueue::size() const
{
    return m_retries.size() + m_inFlight.retries();
}

const ServiceWrite* WriteRetryQueue::find(const QByteArray& key) const
{
    const auto found = m_retries.constFind(key);
    return found == m_retries.cend() ? nullptr : &found.value();
}

QByteArray WriteRetryQueue::keyForExternalId(const QByteArray& externalId) const
{
    for (auto it = m_retries.cbegin(); it != m_retries.cend(); ++it) {
        if (it.value().kind == Write::Update && it.value().carriesRecord(externalId))
            return it.key();
    }
    return QByteArray();
}

void WriteRetryQueue::queue(const ServiceWrite& write)
{
    if (write.shapes.isEmpty())
        return;
    if (write.isBatch()) {
        for (const Write::Shape& shape : write.shapes) {
            Write one = write;
            one.shapes = { shape };
            queue(one);
        }
        return;
    }
    const QByteArray key = write.retryKey();
    auto found = m_retries.find(key);
    if (found == m_retries.end()) {
        if (m_retries.size() >= maxEntries) {
            const QByteArray oldest = m_order.takeFirst();
            m_retries.remove(oldest);
            LOG_CRITICAL << "Too many changes waiting to be stored; giving up" << oldest;
            emit writeFailed(QString::fromUtf8(oldest));
        }
        found = m_retries.insert(key, write);
        m_order.append(key);
    } else {
        Write& waiting = found.value();
        // Still to be created: the creation carries the change.
        const Write::Kind kind = waiting.kind == Write::Create && write.kind == Write::Update ? Write::Create : write.kind;
        Write::Shape shape = write.shapes.first();
        if (shape.externalId.isEmpty())
            shape.externalId = waiting.shapes.first().externalId;
        if (shape.state.isEmpty())
            shape.state = waiting.shapes.first().state;
        waiting.kind = kind;
        waiting.board = write.board;
        waiting.shapes = { shape };
        waiting.attempts = std::max(waiting.attempts, write.attempts);
        waiting.mayBeStored = waiting.mayBeStored || write.mayBeStored;
    }
    Write& retry = found.value();
    retry.state = Write::ToRetry;
    retry.retried = true;
    retry.request = 0;
    retry.lookingUp = false;
    // A creation takes the shape as it stands, for a retry after its board has gone from the
    // whiteboard. An update keeps the state the person let the shape go in: the shape may show
    // another hub's change since, which is no change of this hub's to store.
    Write::Shape& shape = retry.shapes.first();
    SharedModel* sharedModel = m_shared.sharedModel();
    if (retry.kind == Write::Create && sharedModel && sharedModel->contains(shape.id) && retry.board == m_board.openBoard()) {
        if (CanvasItem* item = sharedModel->model()->item(shape.id); item && item->model()) {
            QJsonObject state;
            item->model()->toJson(state);
            shape.state = state;
        }
    }
    LOG_WARN << "Change" << key << "not stored; trying again in" << m_currentDelayMs << "ms";
    if (!m_timer->isActive()) {
        m_timer->start(m_currentDelayMs);
        m_currentDelayMs = qMin(m_currentDelayMs * 2, maxDelayMs);
    }
    _updateUnsaved();
}

void WriteRetryQueue::answered(bool succeeded)
{
    if (succeeded)
        m_currentDelayMs = m_delayMs;
    _updateUnsaved();
}

void WriteRetryQueue::forget(const QByteArray& key)
{
    if (!m_retries.contains(key))
        return;
    m_retries.remove(key);
    m_order.removeAll(key);
    _updateUnsaved();
}

void WriteRetryQueue::keepShapes(const BoardKey& board, const CanvasModel& model)
{
    for (Write& write : m_retries) {
        Write::Shape& shape = write.shapes.first();
        if (write.kind == Write::Create && write.board == board && model.item(shape.id) && model.item(shape.id)->model()) {
            QJsonObject state;
            model.item(shape.id)->model()->toJson(state);
            shape.state = state;
        }
    }
}

void WriteRetryQueue::giveUpAll()
{
    if (m_retries.isEmpty())
        return;
    LOG_CRITICAL << m_retries.size() << "changes were not stored before the end";
    for (const QByteArray& key : qAsConst(m_order))
        emit writeFailed(QString::fromUtf8(key));
}

std::unique_ptr<ShapeModel> WriteRetryQueue::keptShape(const QJsonObject& shape, const QByteArray& externalId)
{
    std::unique_ptr<ShapeModel> model(shape.isEmpty() ? nullptr : ShapeFactory::getInstance().create(shape));
    if (model)
        model->setExternalId(externalId);
    return model;
}

quint64 WriteRetryQueue::sendKept(PersistenceAPI& persistence, Write::Kind kind, ShapeModel* model, const BoardKey& board)
{
    CanvasItem item(model);
    item.setParent(nullptr);
    item.setCanvasId(QString::fromUtf8(board.first));
    item.setBoardId(QString::fromUtf8(board.second));
    return kind == Write::Create ? persistence.createItem(&item) : persistence.updateItem(&item);
}

void WriteRetryQueue::sendNow(ServiceWrite write)
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence)
        return;
    const QByteArray key = write.retryKey();
    switch (_send(write, *persistence)) {
    case Sent::Sent:
    case Sent::StoredAlready:
        break;
    case Sent::Lost:
        LOG_CRITICAL << "Change" << key << "lost: its shape is no longer known";
        emit writeFailed(QString::fromUtf8(key));
        if (write.kind == Write::Create)
            emit creationGivenUp(write.shapes.first().id);
        break;
    }
    _updateUnsaved();
}

void WriteRetryQueue::_run()
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence)
        return;
    const QList<QByteArray> order = m_order;
    for (const QByteArray& key : order) {
        const auto found = m_retries.find(key);
        if (found == m_retries.end())
            continue;
        if (found->attempts > maxAttempts) {
            LOG_CRITICAL << "Change" << key << "could not be stored after" << maxAttempts << "attempts";
            _giveUp(key);
            continue;
        }
        const Write write = found.value();
        m_retries.erase(found);
        m_order.removeAll(key);
        if (_send(write, *persistence) == Sent::Lost) {
            LOG_CRITICAL << "Change" << key << "lost: its shape is no longer known";
            emit writeFailed(QString::fromUtf8(key));
            if (write.kind == Write::Create)
                emit creationGivenUp(write.shapes.first().id);
        }
    }
    _updateUnsaved();
}

WriteRetryQueue::Sent WriteRetryQueue::_send(ServiceWrite write, PersistenceAPI& persistence)
{
    Write::Shape& shape = write.shapes.first();
    ++write.attempts;
    if (write.kind == Write::Delete) {
        write.request = persistence.deleteItem(write.board.first, write.board.second, shape.externalId);
        m_inFlight.sent(write);
        return Sent::Sent;
    }
    // A creation sends the open board's own item when it still holds the shape, else the kept
    // state; an update sends the state kept with it (with the address its upload gave since).
    SharedModel* sharedModel = m_shared.sharedModel();
    CanvasItem* current = write.kind == Write::Create && write.board == m_board.openBoard() && sharedModel
        ? sharedModel->model()->item(shape.id)
        : nullptr;
    if (current && !current->model())
        current = nullptr;
    // A creation that reached the service after all (its id came since): created again it would
    // be stored twice. What changed since it was kept goes as an update.
    if (current && write.kind == Write::Create && !current->externalId().isEmpty()) {
        if (!changedSince(*current->model(), shape.state)) {
            LOG_INFO << "Change" << write.retryKey() << "stored already";
            return Sent::StoredAlready;
        }
        write.kind = Write::Update;
    }
    if (write.kind == Write::Create && write.mayBeStored) {
        // Its earlier attempt may be stored: the board is asked for the shape's record first (no
        // attempt of the write's own). It keeps the state that attempt sent, which a record found
        // holds unless another hub has changed it since.
        --write.attempts;
        write.lookingUp = true;
        write.request = persistence.retrieveCanvas(write.board.first, write.board.second);
        m_inFlight.sent(write);
        return Sent::Sent;
    }
    if (current) {
        if (!current->externalId().isEmpty())
            shape.externalId = current->externalId();
        QJsonObject state;
        current->model()->toJson(state);
        shape.state = state;
        write.request = write.kind == Write::Create ? persistence.createItem(current) : persistence.updateItem(current);
        m_inFlight.sent(write);
        return Sent::Sent;
    }
    const std::unique_ptr<ShapeModel> model = keptShape(m_uploads.withAddress(shape.id, shape.state), shape.externalId);
    if (!model)
        return Sent::Lost;
    write.request = sendKept(persistence, write.kind, model.get(), write.board);
    m_inFlight.sent(write);
    return Sent::Sent;
}

bool WriteRetryQueue::differ(const QJsonObject& one, const QJsonObject& other)
{
    // The service's times are no change of the shape's.
    const auto content = [](QJsonObject shape) {
        shape.remove(QStringLiteral("creationDate"));
        shape.remove(QStringLiteral("modificationDate"));
        return shape;
    };
    return content(one) != content(other);
}

bool WriteRetryQueue::changedSince(const ShapeModel& model, const QJsonObject& kept)
{
    QJsonObject state;
    model.toJson(state);
    return kept.isEmpty() || differ(state, kept);
}

void WriteRetryQueue::_giveUp(const QByteArray& key)
{
    const Write retry = m_retries.take(key);
    m_order.removeAll(key);
    emit writeFailed(QString::fromUtf8(key));
    if (retry.kind == Write::Create)
        emit creationGivenUp(retry.shapes.first().id);
    else if (retry.kind == Write::Update)
        emit updateGivenUp(retry.shapes.first().externalId);
}

void WriteRetryQueue::_updateUnsaved()
{
    const bool unsaved = !isEmpty();
    if (unsaved != m_unsaved) {
        m_unsaved = unsaved;
        emit unsavedChanged(unsaved);
    }
}
