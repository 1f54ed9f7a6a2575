#include "hub/FeedbackSender.h"

#include "app/Logging.h"
#include "hub/LogCollector.h"
#include "network/NetworkAPIResponse.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/FeedbackResponse.h"

using namespace Plovant;

FeedbackSender::FeedbackSender(PlovantAPI* api, const QString& dataFolder, const QString& temporaryFolder, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_dataFolder(dataFolder)
    , m_temporary(temporaryFolder)
    , m_packageSource([this] { return LogCollector(m_dataFolder, m_temporary.path()).generateLogPackage(); })
{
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
    const QString package = collectLogs && m_packageSource ? m_packageSource() : QString();
    FeedbackResponse* response = m_api->submitFeedback(firstName, lastName, email, comments, package);
    ++m_pending;
    setSubmittingFeedback(true);
    if (!response) {
        LOG_WARN << "Error sending feedback: the request could not be made";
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
    m_pending = qMax(0, m_pending - 1);
    if (m_pending == 0)
        setSubmittingFeedback(false);
}
