#include "ui/native/DocumentWebProfile.h"

#include "ui/native/DocumentRequestInterceptor.h"

#include <QtQml/qqml.h>

namespace {

QUrl& defaultServiceUrl()
{
    static QUrl url;
    return url;
}

} // namespace

DocumentWebProfile::DocumentWebProfile(QObject* parent)
    : QQuickWebEngineProfile(parent)
    , m_interceptor(new DocumentRequestInterceptor(this))
    , m_serviceUrl(defaultServiceUrl())
{
    m_interceptor->setServiceUrl(m_serviceUrl);
    setUrlRequestInterceptor(m_interceptor);
    // Nothing of the service's pages is kept: no cache on disk, no lasting cookies.
    setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
}

void DocumentWebProfile::registerQmlType()
{
    qmlRegisterType<DocumentWebProfile>("Moxel", 1, 0, "DocumentWebProfile");
}

void DocumentWebProfile::setDefaultServiceUrl(const QUrl& url)
{
    defaultServiceUrl() = url;
}

void DocumentWebProfile::setApiToken(const QString& token)
{
    if (token == m_apiToken)
        return;
    m_apiToken = token;
    m_interceptor->setApiToken(token.toUtf8());
    emit apiTokenChanged();
}

void DocumentWebProfile::setServiceUrl(const QUrl& url)
{
    if (url == m_serviceUrl)
        return;
    m_serviceUrl = url;
    m_interceptor->setServiceUrl(url);
    emit serviceUrlChanged();
}

bool DocumentWebProfile::isServicePage(const QUrl& url) const
{
    return m_interceptor->isServiceOrigin(url);
}
