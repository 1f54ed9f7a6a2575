#include "network/rest/requests/PagePreviewRequest.h"

namespace Plovant {

PagePreviewRequest::PagePreviewRequest(const QString& pageUrl_)
    : Request(QUrl(pageUrl_, QUrl::TolerantMode), QString())
    , pageUrl(pageUrl_)
{
    const QString scheme = url().scheme();
    if (!url().isValid() || url().host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        refuse(QStringLiteral("the page address is not an http or https URL"));
}

} // namespace Plovant
