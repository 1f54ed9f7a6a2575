#include "network/rest/requests/RefreshLoginRequest.h"

namespace Plovant {

RefreshLoginRequest::RefreshLoginRequest(const QUrl& baseUrl, const QString& token_)
    : Request(baseUrl, QStringLiteral("/login"))
    , token(token_)
{
    setJsonContent();
}

QByteArray RefreshLoginRequest::body() const
{
    return QByteArrayLiteral("{}");
}

} // namespace Plovant
