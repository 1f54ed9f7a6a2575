#include "network/rest/responses/UndoRedoResponse.h"

#include "app/Logging.h"

namespace Plovant {

void UndoRedoResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    if (status == 204) {
        m_performed();
    } else if (status == 412) {
        m_nothingToDo();
    } else {
        tessary::log::line(qWarning(), "WARN", answeringFunction().constData()) << m_failureWords << status;
        m_failed();
    }
}

} // namespace Plovant
