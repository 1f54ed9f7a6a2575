#include "whiteboard/BoardDecoder.h"

#include "app/Logging.h"
#include "app/TurnBudget.h"
#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/shapes/ShapeJsonReader.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QMetaMethod>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Items a worker takes at a time: small enough that a board of a few pen strokes still spreads
// over every worker and that the models reach the GUI thread steadily, large enough that taking
// work costs nothing next to reading it.
constexpr int batchSize = 8;
// The models handed over in one turn of the GUI thread's event loop take at most this long, and
// less when other work done a slice at a time shares the turn (TurnBudget): the rest go in the
// next turns, between frames. At least one goes each turn.
constexpr int deliverBudgetMs = 4;

} // namespace

// What the workers and the decoder's thread share for one board. The slots are guarded by the
// mutex: a model is only ever deleted on the thread it belongs to.
struct BoardDecodeJob
{
    QStringList strings;
    QVector<QByteArray> bytes;
    int count = 0;
    QThread* target = nullptr;
    ShapeServices services;
    QPointer<BoardDecoder> decoder;
    // Lives on the decoder's thread and carries the workers' notices there; the last worker
    // queues its deletion behind its last notice.
    QObject* relay = nullptr;

    std::atomic<int> next { 0 };
    std::atomic<bool> noticePending { false };
    std::atomic<int> runningWorkers { 0 };

    std::mutex mutex;
    bool canceled = false;
    std::vector<ShapeModel*> models;
    std::vector<char> ready;

    QByteArray text(int index) const { return bytes.isEmpty() ? strings.at(index).toUtf8() : bytes.at(index); }

    // The model of one item, or null (with a warning) for an item that is skipped.
    std::unique_ptr<ShapeModel> read(int index) const
    {
        ShapeData data;
        const ShapeJsonReader::Result result = ShapeJsonReader::read(text(index), &data);
        if (result == ShapeJsonReader::NotAnObject)
            LOG_WARN << "Board item" << index << "holds no shape JSON object; skipped";
        if (result != ShapeJsonReader::Read)
            return nullptr;
        std::unique_ptr<ShapeModel> model = ShapeJsonReader::newModel(data.type, services);
        if (!model) {
            LOG_WARN << "Board item" << index << "is a shape of type" << data.type << "without a model; skipped";
            return nullptr;
        }
        if (!model->fromShapeData(data))
            return nullptr;
        return model;
    }

    // Drops the models no one has taken; on the decoder's thread.
    void cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        canceled = true;
        for (ShapeModel*& model : models) {
            delete model;
            model = nullptr;
        }
    }
};

BoardDecoder::BoardDecoder(const ShapeServices& services, int workers, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_workers(workers > 0 ? workers : std::max(1, QThread::idealThreadCount()))
{
}

BoardDecoder::~BoardDecoder()
{
    cancel();
}

void BoardDecoder::decode(const QStringList& contents)
{
    auto job = std::make_shared<BoardDecodeJob>();
    job->strings = contents;
    job->count = contents.size();
    _start(std::move(job));
}

void BoardDecoder::decode(const QVector<QByteArray>& contents)
{
    auto job = std::make_shared<BoardDecodeJob>();
    job->bytes = contents;
    job->count = contents.size();
    _start(std::move(job));
}

void BoardDecoder::cancel()
{
    if (!m_job)
        return;
    m_job->cancel();
    m_job.reset();
}

void BoardDecoder::_start(std::shared_ptr<BoardDecodeJob> job)
{
    cancel();
    m_job = job;
    m_next = 0;
    m_decoded = 0;
    m_skipped = 0;
    job->target = thread();
    job->services = m_services;
    job->decoder = this;
    job->models.assign(std::size_t(job->count), nullptr);
    job->ready.assign(std::size_t(job->count), 0);
    if (job->count == 0) {
        // Still from the event loop, as for any other board.
        QMetaObject::invokeMethod(this, [this, job] { if (m_job == job) _deliver(job); }, Qt::QueuedConnection);
        return;
    }

    job->relay = new QObject;
    const int workers = std::min(m_workers, (job->count + batchSize - 1) / batchSize);
    job->runningWorkers = workers;
    for (int w = 0; w < workers; ++w) {
        WorkerExecutorPool* pool = m_services.workers;
        WorkerExecutor* worker = pool->acquire();
        worker->post([job, worker, pool] {
            const auto notice = [job] {
                if (job->noticePending.exchange(true))
                    return;
                QMetaObject::invokeMethod(
                    job->relay,
                    [job] {
                        job->noticePending = false;
                        if (job->decoder && job->decoder->m_job == job)
                            job->decoder->_deliver(job);
                    },
                    Qt::QueuedConnection);
            };
            for (;;) {
                const int first = job->next.fetch_add(batchSize);
                if (first >= job->count)
                    break;
                const int last = std::min(first + batchSize, job->count);
                for (int index = first; index < last; ++index) {
                    std::unique_ptr<ShapeModel> model = job->read(index);
                    std::lock_guard<std::mutex> lock(job->mutex);
                    if (job->canceled)
                        break;
                    if (model) {
                        model->moveToThread(job->target);
                        job->models[std::size_t(index)] = model.release();
                    }
                    job->ready[std::size_t(index)] = 1;
                }
                notice();
                std::lock_guard<std::mutex> lock(job->mutex);
                if (job->canceled)
                    break;
            }
            // The relay goes after the notices already on their way to it: through the same
            // queue, not by a deferred deletion, which a thread may carry out before the events
            // posted ahead of it (QTest::qWait and nested loops do) and so drop the last notice.
            if (--job->runningWorkers == 0) {
                QObject* relay = job->relay;
                QMetaObject::invokeMethod(relay, [relay] { relay->deleteLater(); }, Qt::QueuedConnection);
            }
            pool->release(worker);
        });
    }
}

void BoardDecoder::_deliver(const std::shared_ptr<BoardDecodeJob>& job)
{
    const QPointer<BoardDecoder> self(this);
    const bool connected = isSignalConnected(QMetaMethod::fromSignal(&BoardDecoder::shapeDecoded));
    const QDeadlineTimer turn = TurnBudget::slice(deliverBudgetMs);
    for (int handed = 0; m_next < job->count; ++handed) {
        if (handed > 0 && turn.hasExpired()) {
            QMetaObject::invokeMethod(this, [this, job] { if (m_job == job) _deliver(job); }, Qt::QueuedConnection);
            return;
        }
        ShapeModel* model = nullptr;
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            if (!job->ready[std::size_t(m_next)])
                return;
            std::swap(model, job->models[std::size_t(m_next)]);
        }
        const int index = m_next++;
        if (!model) {
            ++m_skipped;
            continue;
        }
        ++m_decoded;
        if (!connected) {
            delete model;
            continue;
        }
        emit shapeDecoded(index, model);
        // A receiver may have closed the board, started another one or deleted the decoder.
        if (!self || m_job != job)
            return;
    }
    m_job.reset();
    emit finished(m_decoded, m_skipped);
}
