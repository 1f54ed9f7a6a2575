#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The answer to granting a hub access to a workspace; the body is not read.
class GrantAccessResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit GrantAccessResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardUpdated();
    void errorUpdatingBoard(int httpCode);
};

} // namespace Plovant
