#include "network/rest/responses/RecordResponse.h"

#include "app/Logging.h"

namespace Plovant {

void RecordResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    if (!succeeded(reply)) {
        if (m_failureWords) {
            QDebug warning = tessary::log::line(qWarning(), "WARN", answeringFunction().constData());
            if (*m_failureWords)
                warning << m_failureWords;
            warning << status << reply->error() << errorText(reply);
        }
        m_fail(status);
        return;
    }
    if (!readBody(reply->readAll()))
        m_fail(NotARecord);
}

} // namespace Plovant
