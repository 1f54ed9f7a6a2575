#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of sending feedback: only 204 is success; the status tells a refused form (400),
// a log package too large (413) and an unsupported one (415) apart.
class FeedbackResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    enum Response {
        SUCCESSFUL = 204,
        INVALID_FORM = 400,
        MAX_FILE_SIZE = 413,
        UNSUPPORTED_MEDIA = 415,
    };
    Q_ENUM(Response)

    explicit FeedbackResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void feedbackError(int httpCode);
    void feedbackOk();
};

} // namespace Plovant
