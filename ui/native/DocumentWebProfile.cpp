#include "ui/native/DocumentWebProfile.h"

#include "app/Logging.h"
#include "ui/native/DocumentRequestInterceptor.h"

#include <QtQml/qqml.h>

namespace {

QUrl& defaultServiceUrl()
{
    static QUrl url;
    return url;
}

QString& defaultProfileFolder()
{
    static QString folder;
    return folder;
}

} // namespace

DocumentWebProfile::DocumentWebProfile(QObject* parent)
    : QQuickWebEngineProfile(parent)
    , m_interceptor(new DocumentRequestInterceptor(this))
    , m_serviceUrl(defaultServiceUrl())
{
    // The base class has started the engine by now.
    _prepareDefaultProfile();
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

void DocumentWebProfile::setDefaultProfileFolder(const QString& folder)
{
    defaultProfileFolder() = folder;
}

// Once per process, on the GUI thread, as the engine has started.
void DocumentWebProfile::_prepareDefaultProfile()
{
    static bool prepared = false;
    const QString& folder = defaultProfileFolder();
    if (prepared || folder.isEmpty())
        return;
    prepared = true;
    QQuickWebEngineProfile* profile = QQuickWebEngineProfile::defaultProfile();
    profile->setPersistentStoragePath(folder + QStringLiteral("/Storage"));
    profile->setCachePath(folder + QStringLiteral("/Cache"));
    LOG_INFO << "Web engine profile in" << profile->persistentStoragePath() << "and" << profile->cachePath();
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
