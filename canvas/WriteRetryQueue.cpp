#include "canvas/WriteRetryQueue.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/OpenBoard.h"
#include "canvas/WritesInFlight.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QTimer>

WriteRetryQueue::WriteRetryQueue(const OpenBoard& board, const BoardSharedModel& sharedModel,
                                 const BoardPersistence& persistence, WritesInFlight& inFlight)
    : m_board(board)
    , m_shared(sharedModel)
    , m_store(persistence)
    , m_inFlight(inFlight)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &WriteRetryQueue::_run);
}

QByteArray WriteRetryQueue::deletionKey(const QByteArray& externalId)
{
    return QByteArrayLiteral("delete:") + externalId;
}

QByteArray WriteRetryQueue::keyForExternalId(const QByteArray& externalId) const
{
    for (auto it = m_retries.cbegin(); it != m_retries.cend(); ++it) {
        if (it.value().kind == Retry::Update && it.value().externalId == externalId)
            return it.key();
    }
    return QByteArray();
}

void WriteRetryQueue::queue(Retry::Kind kind, const QUuid& id, const QByteArray& externalId, const BoardKey& board,
                            const QJsonObject& shape)
{
    const QByteArray key = kind == Retry::Delete ? deletionKey(externalId) : id.toString().toUtf8();
    const bool before = !isEmpty();
    auto found = m_retries.find(key);
    if (found == m_retries.end()) {
        if (m_retries.size() >= maxEntries) {
            const QByteArray oldest = m_order.takeFirst();
            m_retries.remove(oldest);
            LOG_CRITICAL << "Too many changes waiting to be stored; giving up" << oldest;
            emit writeFailed(QString::fromUtf8(oldest));
        }
        Retry retry;
        retry.kind = kind;
        found = m_retries.insert(key, retry);
        m_order.append(key);
    } else if (found.value().kind == Retry::Create && kind == Retry::Update) {
        kind = Retry::Create; // still to be created: the creation carries the change
    }
    Retry& retry = found.value();
    retry.kind = kind;
    retry.id = id;
    if (!externalId.isEmpty())
        retry.externalId = externalId;
    retry.board = board;
    retry.inFlight = false;
    if (!shape.isEmpty())
        retry.shape = shape;
    // The shape as it stands, for a retry after its board has gone from the whiteboard.
    SharedModel* sharedModel = m_shared.sharedModel();
    if (kind != Retry::Delete && sharedModel && sharedModel->contains(id) && board == m_board.openBoard()) {
        if (CanvasItem* item = sharedModel->model()->item(id)) {
            if (item->model()) {
                QJsonObject state;
                item->model()->toJson(state);
                retry.shape = state;
            }
        }
    }
    LOG_WARN << "Change" << key << "not stored; trying again in" << m_currentDelayMs << "ms";
    if (!m_timer->isActive()) {
        m_timer->start(m_currentDelayMs);
        m_currentDelayMs = qMin(m_currentDelayMs * 2, maxDelayMs);
    }
    _setUnsavedFrom(before);
}

void WriteRetryQueue::answered(const QByteArray& key, bool succeeded)
{
    if (!succeeded)
        return;
    m_currentDelayMs = m_delayMs;
    auto found = m_retries.find(key);
    if (!key.isEmpty() && found != m_retries.end() && found.value().inFlight) {
        const bool before = !isEmpty();
        m_retries.erase(found);
        m_order.removeAll(key);
        _setUnsavedFrom(before);
    }
}

void WriteRetryQueue::forget(const QByteArray& key)
{
    if (!m_retries.contains(key))
        return;
    const bool before = !isEmpty();
    m_retries.remove(key);
    m_order.removeAll(key);
    _setUnsavedFrom(before);
}

void WriteRetryQueue::keepShapes(const BoardKey& board, const CanvasModel& model)
{
    for (auto it = m_retries.begin(); it != m_retries.end(); ++it) {
        if (it.value().kind != Retry::Delete && it.value().board == board && model.item(it.value().id)
            && model.item(it.value().id)->model()) {
            QJsonObject shape;
            model.item(it.value().id)->model()->toJson(shape);
            it.value().shape = shape;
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

void WriteRetryQueue::sendKept(PersistenceAPI& persistence, Retry::Kind kind, ShapeModel* model, const BoardKey& board)
{
    CanvasItem item(model);
    item.setParent(nullptr);
    item.setCanvasId(QString::fromUtf8(board.first));
    item.setBoardId(QString::fromUtf8(board.second));
    if (kind == Retry::Create)
        persistence.createItem(&item);
    else
        persistence.updateItem(&item);
}

void WriteRetryQueue::_run()
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence)
        return;
    const bool before = !isEmpty();
    const QList<QByteArray> order = m_order;
    for (const QByteArray& key : order) {
        auto found = m_retries.find(key);
        if (found == m_retries.end() || found.value().inFlight)
            continue;
        Retry& retry = found.value();
        if (++retry.attempts > maxAttempts) {
            LOG_CRITICAL << "Change" << key << "could not be stored after" << maxAttempts << "attempts";
            _giveUp(key);
            continue;
        }
        if (retry.kind == Retry::Delete) {
            retry.inFlight = true;
            m_inFlight.sent();
            persistence->deleteItem(retry.board.first, retry.board.second, retry.externalId);
            continue;
        }
        // The open board's own item when it still holds the shape, else the kept state.
        SharedModel* sharedModel = m_shared.sharedModel();
        CanvasItem* current =
            retry.board == m_board.openBoard() && sharedModel ? sharedModel->model()->item(retry.id) : nullptr;
        // A creation that reached the service after all (its id came since): created again it
        // would be stored twice. What changed since it was kept goes as an update.
        if (current && current->model() && retry.kind == Retry::Create && !current->externalId().isEmpty()) {
            if (!changedSince(*current->model(), retry.shape)) {
                LOG_INFO << "Change" << key << "stored already";
                m_retries.erase(found);
                m_order.removeAll(key);
                continue;
            }
            retry.kind = Retry::Update;
            retry.externalId = current->externalId();
        }
        if (current && current->model()) {
            retry.inFlight = true;
            m_inFlight.sent();
            retry.externalId = current->externalId().isEmpty() ? retry.externalId : current->externalId();
            if (retry.kind == Retry::Create)
                persistence->createItem(current);
            else
                persistence->updateItem(current);
            continue;
        }
        const std::unique_ptr<ShapeModel> model = keptShape(retry.shape, retry.externalId);
        if (!model) {
            LOG_CRITICAL << "Change" << key << "lost: its shape is no longer known";
            _giveUp(key);
            continue;
        }
        retry.inFlight = true;
        m_inFlight.sent();
        sendKept(*persistence, retry.kind, model.get(), retry.board);
    }
    _setUnsavedFrom(before);
}

bool WriteRetryQueue::changedSince(const ShapeModel& model, const QJsonObject& kept)
{
    // The service's times are no change of the shape's.
    const auto content = [](QJsonObject shape) {
        shape.remove(QStringLiteral("creationDate"));
        shape.remove(QStringLiteral("modificationDate"));
        return shape;
    };
    QJsonObject state;
    model.toJson(state);
    return kept.isEmpty() || content(state) != content(kept);
}

void WriteRetryQueue::_giveUp(const QByteArray& key)
{
    const Retry retry = m_retries.take(key);
    m_order.removeAll(key);
    emit writeFailed(QString::fromUtf8(key));
    if (retry.kind == Retry::Create)
        emit creationGivenUp(retry.id);
}

void WriteRetryQueue::_setUnsavedFrom(bool before)
{
    if (before != !isEmpty())
        emit unsavedChanged(!isEmpty());
}
