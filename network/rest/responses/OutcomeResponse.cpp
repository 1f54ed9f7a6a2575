#include "network/rest/responses/OutcomeResponse.h"

#include "app/Logging.h"

namespace Plovant {

void OutcomeResponse::treatResponseData(QNetworkReply* reply)
{
    const bool done = m_requiredStatus ? httpStatus(reply) == m_requiredStatus : succeeded(reply);
    if (!done && m_failureWords)
        logFailure(reply);
    m_answer(done);
}

void OutcomeResponse::logFailure(QNetworkReply* reply)
{
    QDebug warning = tessary::log::line(qWarning(), "WARN", answeringFunction().constData());
    if (*m_failureWords)
        warning << m_failureWords;
    warning << reply->error() << errorText(reply);
}

} // namespace Plovant
