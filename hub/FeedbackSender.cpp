/*
 * Sends feedback forms and counts those unanswered, so that submittingFeedback holds until the
 * last one ends. A form without logs leaves at once; one with logs first has its package built on
 * a pool thread, and a queued call brings the path back to the sender's thread, which makes the
 * request. Success, error and a request that could not be made all end in _answered.
 */
#include "hub/FeedbackSender.h"

#include "app/Logging.h"
#include "hub/LogCollector.h"
#include "network/NetworkAPIResponse.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/FeedbackResponse.h"

#include <QSemaphore>
#include <QThreadPool>

using namespace Plovant;

// One package being made on a worker: its path once done, and a semaphore released when the
// worker has finished with it.
struct FeedbackSender::PackageRun
{
    // Written by the worker before it releases the semaphore, and read elsewhere only after
    // acquiring it.
    QString package;
    QSemaphore done;
};

FeedbackSender::FeedbackSender(PlovantAPI* api, const QString& dataFolder, const QString& temporaryFolder, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_dataFolder(dataFolder)
    , m_temporary(temporaryFolder)
    , m_stopping(std::make_shared<std::atomic_bool>(false))
{
    // Values only: the worker never reaches back into the sender.
    m_packageSource = [dataFolder = m_dataFolder, temporaryFolder = m_temporary.path(), stopping = m_stopping] {
        LogCollector collector(dataFolder, temporaryFolder);
        collector.setStopFlag(stopping);
        return collector.generateLogPackage();
    };
}

FeedbackSender::~FeedbackSender()
{
    // Raised before the waiting below, so that the collectors can stop early.
    m_stopping->store(true);
    for (const std::shared_ptr<PackageRun>& run : qAsConst(m_runs)) {
        // Waits until the worker no longer uses this object. Runs still listed here have not been
        // sent, so their packages are removed here.
        run->done.acquire();
        if (!run->package.isEmpty())
            m_temporary.remove(run->package);
    }
}

void FeedbackSender::setSubmittingFeedback(bool submitting)
{
    if (m_submittingFeedback == submitting)
        return;
    m_submittingFeedback = submitting;
    emit submittingFeedbackChanged();
}

void FeedbackSender::submitFeedback(const QString& firstName, const QString& lastName, const QString& email,
                                    const QString& comments, bool collectLogs)
{
    const Form form { firstName, lastName, email, comments };
    // Counted before the package is made, so that the flag covers that time too.
    ++m_pending;
    setSubmittingFeedback(true);
    if (!collectLogs || !m_packageSource) {
        _send(form, QString());
        return;
    }
    auto run = std::make_shared<PackageRun>();
    m_runs.append(run);
    QThreadPool::globalInstance()->start([this, run, source = m_packageSource, form] {
        run->package = source();
        // Posted before the sender is let go: a sender that goes meanwhile takes the call with it.
        QMetaObject::invokeMethod(
            this,
            [this, run, form] {
                // This call can start before the worker has left invokeMethod. Once the run is off
                // the list the destructor no longer waits for it, so the wait has to happen here.
                run->done.acquire();
                m_runs.removeOne(run);
                _send(form, run->package);
            },
            Qt::QueuedConnection);
        run->done.release();
    });
}

void FeedbackSender::_send(const Form& form, const QString& package)
{
    FeedbackResponse* response = m_api->submitFeedback(form.firstName, form.lastName, form.email, form.comments, package);
    if (!response) {
        LOG_WARN << "Error sending feedback: the request could not be made";
        // As in the handlers below, the signal comes before _answered, so listeners still see
        // submittingFeedback as true.
        emit feedbackError(NetworkAPIResponse::NoHttpStatus);
        _answered(package);
        return;
    }
    connect(response, &FeedbackResponse::feedbackError, this, [this, package](int code) {
        LOG_WARN << "Error sending feedback: " << code;
        emit feedbackError(code);
        _answered(package);
    });
    connect(response, &FeedbackResponse::feedbackOk, this, [this, package]() {
        emit feedbackOk();
        _answered(package);
    });
}

void FeedbackSender::_answered(const QString& package)
{
    if (!package.isEmpty())
        m_temporary.remove(package);
    // With two forms pending, the first answer lowers the count from 2 to 1 and leaves the flag
    // set; the second clears it.
    m_pending = qMax(0, m_pending - 1);
    if (m_pending == 0)
        setSubmittingFeedback(false);
}
