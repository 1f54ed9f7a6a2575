#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of releasing a board lock: only 204 counts.
class UnlockResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit UnlockResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void unlocked(bool done);
};

} // namespace Plovant
