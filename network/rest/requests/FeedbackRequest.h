#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST "/sec/hub/feedback", multipart: the user's comments and the log package.
class FeedbackRequest : public Request
{
public:
    FeedbackRequest(const QUrl& baseUrl);
};

} // namespace Plovant
