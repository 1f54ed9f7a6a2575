#include "network/rest/requests/FeedbackRequest.h"

namespace Plovant {

FeedbackRequest::FeedbackRequest(const QUrl& baseUrl)
    : Request(baseUrl, QStringLiteral("/sec/hub/feedback"))
{
    // Replaced by the full multipart type, with its boundary, when the body exists.
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("multipart/form-data"));
}

} // namespace Plovant
