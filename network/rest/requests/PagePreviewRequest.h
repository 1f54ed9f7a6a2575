#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET of one page image at the absolute URL the service gave for it (possibly on another host).
// Only http and https URLs are fetched: anything else (a local file...) is refused.
class PagePreviewRequest : public Request
{
public:
    explicit PagePreviewRequest(const QString& pageUrl);

    QString pageUrl;
};

} // namespace Plovant
