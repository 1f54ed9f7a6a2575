#pragma once

#include "network/NetworkAPIResponse.h"

#include <QString>

namespace Plovant {

// The answer to a sign-in: the API token and its validity, or the refusal's HTTP status
// (0 without one, 600 when a 200 answer is not the expected JSON).
class LoginResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit LoginResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void loginOk(QString token, int duration);
    void loginError(int errorCode);
};

} // namespace Plovant
