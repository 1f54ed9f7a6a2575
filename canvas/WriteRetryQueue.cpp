/*
 * Holds back writes the service refused and hands them to the RetryWriter again, oldest first,
 * once a growing delay has passed. A write enters through queue(), is merged in _queueOne() with
 * one waiting under the same key, and goes into ServiceWrites, which keeps the entries. The delay
 * timer leads to _due(), which fixes the sequence number below which writes are due, and
 * _sendDue() works through them in slices of the event loop. Without a writer nothing is sent. The
 * static functions rebuild, send and compare shapes from their JSON state.
 */
#include "canvas/WriteRetryQueue.h"

#include "app/Logging.h"
#include "app/TurnBudget.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/OpenBoard.h"
#include "canvas/ServiceWrites.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QTimer>

using Write = ServiceWrite;

RetryWriter::~RetryWriter() = default;

WriteRetryQueue::WriteRetryQueue(ServiceWrites& writes, const OpenBoard& board, const BoardSharedModel& sharedModel)
    : m_writes(writes)
    , m_board(board)
    , m_shared(sharedModel)
    , m_timer(new QTimer(this))
    , m_turn(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &WriteRetryQueue::_due);
    m_turn->setSingleShot(true);
    // Zero milliseconds: the next slice runs as soon as the event loop is back, so other events
    // get their turn between slices.
    m_turn->setInterval(0);
    connect(m_turn, &QTimer::timeout, this, &WriteRetryQueue::_sendDue);
}

int WriteRetryQueue::size() const
{
    return m_writes.retriesWaiting() + m_writes.retriesInFlight();
}

void WriteRetryQueue::queue(Write* write)
{
    // _queueOne() reads the first shape, so a write without shapes must end here.
    if (write->shapes.isEmpty()) {
        m_writes.end(write, ServiceWrites::End::Dropped);
        return;
    }
    if (!write->isBatch()) {
        _queueOne(write);
        return;
    }
    // Each shape of a refused batch waits on its own; the batch is carried by them.
    for (const Write::Shape& shape : qAsConst(write->shapes)) {
        Write* one = m_writes.make(write->kind, write->board, { shape });
        // The parts inherit the batch's attempts, so splitting it does not win them extra tries.
        one->attempts = write->attempts;
        one->mayBeStored = write->mayBeStored;
        _queueOne(one);
    }
    m_writes.end(write, ServiceWrites::End::Dropped);
}

void WriteRetryQueue::_queueOne(Write* write)
{
    const QByteArray key = write->retryKey();
    if (Write* waiting = m_writes.retryOf(key); waiting && waiting != write) {
        // The newest change goes, with what the waiting one knew: still to be created, the
        // creation carries the change; its attempts count from the newest change.
        if (waiting->kind == Write::Create && write->kind == Write::Update)
            write->kind = Write::Create;
        Write::Shape& shape = write->first();
        // Gaps in the newer write are filled from the waiting one before that is ended; values it
        // has itself win.
        if (shape.externalId.isEmpty())
            shape.externalId = waiting->first().externalId;
        if (shape.state.isEmpty())
            shape.state = waiting->first().state;
        shape.sent = waiting->first().sent + shape.sent;
        write->mayBeStored = write->mayBeStored || waiting->mayBeStored;
        m_writes.end(waiting, ServiceWrites::End::Dropped);
    } else if (!waiting && m_writes.retriesWaiting() >= maxEntries && m_writer) {
        // Room is made only for a key not waiting yet, as a replacement adds no entry: with 20000
        // waiting, the oldest goes and the count is 20000 again.
        Write* oldest = m_writes.oldestRetry();
        LOG_CRITICAL << "Too many changes waiting to be stored; giving up the oldest:" << oldest->describe();
        m_writes.unplace(oldest);
        m_writer->giveUp(oldest, Write::Cause::QueueFull);
    }
    write->retried = true;
    write->lookingUp = false;
    // A creation takes the shape as it stands, for a retry after its board has gone from the
    // whiteboard. An update keeps the state the person let the shape go in: the shape may show
    // another hub's change since, which is no change of this hub's to store.
    Write::Shape& shape = write->first();
    SharedModel* sharedModel = m_shared.sharedModel();
    // The shared model is the open board's, so a creation for another board keeps the state it
    // came with.
    if (write->kind == Write::Create && sharedModel && write->board == m_board.openBoard()) {
        if (CanvasItem* item = sharedModel->model()->item(shape.id); item && item->model()) {
            QJsonObject state;
            item->model()->toJson(state);
            shape.state = state;
        }
    }
    m_writes.toRetry(write);
    LOG_WARN << "Change" << key << "not stored; trying again in" << m_currentDelayMs << "ms";
    _startDelay();
}

void WriteRetryQueue::_startDelay()
{
    // A change queued while the timer runs joins that delay. Otherwise the waits grow 2000, 4000,
    // 8000, 16000, 32000 and then 60000 ms, as 64000 is capped, until answered() resets them.
    if (m_timer->isActive())
        return;
    m_timer->start(m_currentDelayMs);
    m_currentDelayMs = qMin(m_currentDelayMs * 2, maxDelayMs);
}

void WriteRetryQueue::answered(bool succeeded)
{
    if (succeeded)
        m_currentDelayMs = m_delayMs;
}

void WriteRetryQueue::forget(const QByteArray& key)
{
    if (Write* waiting = m_writes.retryOf(key))
        m_writes.end(waiting, ServiceWrites::End::Dropped);
}

void WriteRetryQueue::keepShapes(const BoardKey& board, const CanvasModel& model)
{
    for (Write* write : m_writes.retries()) {
        Write::Shape& shape = write->first();
        if (write->kind == Write::Create && write->board == board && model.item(shape.id) && model.item(shape.id)->model()) {
            QJsonObject state;
            model.item(shape.id)->model()->toJson(state);
            shape.state = state;
        }
    }
}

void WriteRetryQueue::sendAllNow()
{
    m_timer->stop();
    m_dueBefore = m_writes.nextRetrySequence();
    // Ends even if a resend is refused at once: a write queued again gets a sequence number no
    // lower than m_dueBefore, and _sendDue() then sets the bound to 0.
    while (m_writer && m_dueBefore > 0)
        _sendDue();
    m_turn->stop();
}

void WriteRetryQueue::_due()
{
    // What waits now goes; what is refused from here on waits for the next delay.
    m_dueBefore = m_writes.nextRetrySequence();
    _sendDue();
}

void WriteRetryQueue::_sendDue()
{
    if (!m_writer) {
        m_dueBefore = 0;
        return;
    }
    const QDeadlineTimer turn = TurnBudget::slice(turnBudgetMs);
    // The test for sent == 0 lets one write through even when the shared budget is already used
    // up, so each slice makes progress.
    for (int sent = 0; sent == 0 || !turn.hasExpired(); ++sent) {
        Write* write = m_writes.oldestRetry();
        // With 5, 6 and 7 waiting and 8 next, the bound is 8: a write refused again and numbered 8
        // ends the pass.
        if (!write || write->retrySequence() >= m_dueBefore) {
            m_dueBefore = 0;
            // Refused again meanwhile: their delay starts now.
            if (m_writes.retriesWaiting() > 0)
                _startDelay();
            return;
        }
        // The writer expects a write in no place, so it leaves the queue before either call.
        m_writes.unplace(write);
        if (write->attempts > maxAttempts) {
            LOG_CRITICAL << "Change" << write->retryKey() << "could not be stored after" << maxAttempts << "attempts";
            m_writer->giveUp(write, Write::Cause::AttemptsSpent);
        } else {
            m_writer->resend(write);
        }
    }
    // m_dueBefore stays set, so the next slice goes on below the same bound.
    m_turn->start();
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
    // The item is on the stack; without a parent, the model cannot delete it as a child.
    item.setParent(nullptr);
    item.setCanvasId(QString::fromUtf8(board.first));
    item.setBoardId(QString::fromUtf8(board.second));
    return kind == Write::Create ? persistence.createItem(&item) : persistence.updateItem(&item);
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
    // With no kept state there is nothing to compare against, and the shape counts as changed.
    return kept.isEmpty() || differ(state, kept);
}
