#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT "/login": exchanges a token for a fresh one. The client puts the token in "X-Api-Token".
class RefreshLoginRequest : public Request
{
public:
    RefreshLoginRequest(const QUrl& baseUrl, const QString& token);

    QByteArray body() const;

    QString token;
};

} // namespace Plovant
