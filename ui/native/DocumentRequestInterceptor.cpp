#include "ui/native/DocumentRequestInterceptor.h"

#include "app/Logging.h"

#include <QMutexLocker>

namespace {

constexpr int kHttpsPort = 443;

} // namespace

DocumentRequestInterceptor::DocumentRequestInterceptor(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void DocumentRequestInterceptor::setServiceUrl(const QUrl& serviceUrl)
{
    QUrl origin;
    if (serviceUrl.isValid() && serviceUrl.scheme() == QLatin1String("https") && !serviceUrl.host().isEmpty()) {
        origin.setScheme(serviceUrl.scheme());
        origin.setHost(serviceUrl.host());
        origin.setPort(serviceUrl.port(kHttpsPort));
    } else {
        LOG_WARN << "The cloud service's address is not an https address; documents cannot be shown";
    }
    QMutexLocker lock(&m_mutex);
    m_origin = origin;
}

QUrl DocumentRequestInterceptor::serviceOrigin() const
{
    QMutexLocker lock(&m_mutex);
    return m_origin;
}

void DocumentRequestInterceptor::setApiToken(const QByteArray& token)
{
    QMutexLocker lock(&m_mutex);
    m_token = token;
}

bool DocumentRequestInterceptor::isServiceOrigin(const QUrl& url) const
{
    QMutexLocker lock(&m_mutex);
    return !m_origin.isEmpty() && url.scheme() == QLatin1String("https")
            && url.host().compare(m_origin.host(), Qt::CaseInsensitive) == 0 && url.port(kHttpsPort) == m_origin.port();
}

// Nothing of a page leaves the service's origin, sub-resources included: the token, set on a
// request to the service, would stay on it when the service redirects it to another host (the
// interceptor can add headers but not take one back), so no request to another host is let through.
// Data and blob URLs stay inside the page.
void DocumentRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    if (!isServiceOrigin(url)) {
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return;
        // The address without its query, which may hold anything.
        const QString shown = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            LOG_WARN << "Document page outside the cloud service refused:" << shown;
        else
            LOG_INFO << "Request of a document page outside the cloud service refused:" << shown;
        info.block(true);
        return;
    }
    QByteArray token;
    {
        QMutexLocker lock(&m_mutex);
        token = m_token;
    }
    if (!token.isEmpty())
        info.setHttpHeader(tokenHeader, token);
}
