#include "network/rest/Request.h"

#include "app/Version.h"

#include <algorithm>

namespace Plovant {

Request::Request(const QUrl& base, const QString& pathTemplate)
    : QNetworkRequest(base)
    , baseUrl(base)
    , path(pathTemplate)
{
    rebuildUrl();
    setRawHeader(QByteArrayLiteral("X-Version"), QByteArrayLiteral(TESSARY_VERSION_TEXT));
    // Redirects are answered to the caller, never followed with the token and certificate.
    setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

void Request::rebuildUrl()
{
    setUrl(QUrl(baseUrl.toString() + path, QUrl::TolerantMode));
}

void Request::fillPlaceholder(const QString& placeholder, const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
        refuse(QStringLiteral("the id %1 %2 cannot be a path segment")
                   .arg(placeholder, id.isEmpty() ? QStringLiteral("is empty and") : QStringLiteral("\"") + id + QStringLiteral("\"")));
        return;
    }
    path.replace(placeholder, QString::fromLatin1(QUrl::toPercentEncoding(id)));
    rebuildUrl();
}

void Request::setJsonContent()
{
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
}

void Request::setFileNameHeader(const QString& filePath)
{
    const int separator = qMax(filePath.lastIndexOf(QLatin1Char('/')), filePath.lastIndexOf(QLatin1Char('\\')));
    const QString name = filePath.mid(separator + 1);
    const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || control) {
        refuse(QStringLiteral("the file name cannot be sent"));
        return;
    }
    setRawHeader(QByteArrayLiteral("X-File-Name"), QUrl::toPercentEncoding(name));
}

void Request::refuse(const QString& reason)
{
    if (m_refusal.isEmpty())
        m_refusal = reason;
}

} // namespace Plovant
