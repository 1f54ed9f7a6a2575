#include "network/rest/responses/FeedbackResponse.h"

#include <QNetworkReply>

namespace Plovant {

FeedbackResponse::FeedbackResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void FeedbackResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == SUCCESSFUL)
        emit feedbackOk();
    else
        emit feedbackError(status);
}

} // namespace Plovant
