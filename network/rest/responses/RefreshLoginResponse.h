#pragma once

#include "network/NetworkAPIResponse.h"

#include <QString>

namespace Plovant {

// The answer to a token refresh: the new token and its duration come in headers of a 204 answer.
class RefreshLoginResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit RefreshLoginResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

    const QString tokenHeaderName = QStringLiteral("X-Api-Token");
    const QString durationHeaderName = QStringLiteral("X-Api-Token-Duration");

signals:
    void refreshLoginOk(QString token, int duration);
    void refreshLoginError(int errorCode);
};

} // namespace Plovant
