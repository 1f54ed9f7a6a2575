#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of taking a board lock: only 204 counts.
class LockResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit LockResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void locked(bool done);
};

} // namespace Plovant
