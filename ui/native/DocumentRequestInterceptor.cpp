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

void DocumentRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    const bool service = isServiceOrigin(url);
    if (!service && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
        // The address without its query, which may hold anything.
        LOG_WARN << "Document page outside the cloud service refused:" << url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
        info.block(true);
        return;
    }
    if (!service)
        return;
    QByteArray token;
    {
        QMutexLocker lock(&m_mutex);
        token = m_token;
    }
    if (!token.isEmpty())
        info.setHttpHeader(tokenHeader, token);
}
