#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST "/login": the hub's credentials; the account's id travels in "X-User-Id".
class LoginRequest : public Request
{
public:
    LoginRequest(const QUrl& baseUrl, const QString& password, const QString& serialNumber, const QString& userId);

    QByteArray body() const;

    QString password;
    QString serialNumber;
    QString userId;
};

} // namespace Plovant
