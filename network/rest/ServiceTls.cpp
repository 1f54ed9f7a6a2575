#include "network/rest/ServiceTls.h"

#include "app/Logging.h"

#include <QFile>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslKey>

namespace Plovant {

ServiceTls::ServiceTls(const ClientSettings& settings)
    : m_settings(settings)
    , m_serviceUrl(settings.host, QUrl::TolerantMode)
{
}

bool ServiceTls::isServiceOrigin(const QUrl& url) const
{
    const auto defaultPort = [](const QUrl& u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return url.scheme() == m_serviceUrl.scheme() && url.host() == m_serviceUrl.host()
           && url.port(defaultPort(url)) == m_serviceUrl.port(defaultPort(m_serviceUrl));
}

void ServiceTls::_load()
{
    // Qt's secure protocol default; the server must prove itself against the system's CAs or
    // the deployment's own.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    bool complete = true;

    if (!m_settings.caCertificatesFile.isEmpty()) {
        const auto authorities = QSslCertificate::fromPath(m_settings.caCertificatesFile, QSsl::Pem,
                                                           QSslCertificate::PatternSyntax::FixedString);
        if (authorities.isEmpty()) {
            LOG_WARN << "No CA certificate could be read from" << m_settings.caCertificatesFile;
            complete = false;
        }
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
    }

    // Other hosts (page previews on a content server, downloads elsewhere) get no identity of the hub.
    m_otherHostsConfiguration = configuration;

    const auto chain = QSslCertificate::fromPath(m_settings.certificateFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (chain.isEmpty()) {
        LOG_WARN << "No client certificate could be read from" << m_settings.certificateFile;
        complete = false;
    } else {
        configuration.setLocalCertificateChain(chain);
    }

    QFile keyFile(m_settings.privateKeyFile);
    if (keyFile.open(QIODevice::ReadOnly)) {
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, m_settings.privateKeyPassphrase.toUtf8());
        keyFile.close();
        if (key.isNull()) {
            LOG_WARN << "The client key in" << m_settings.privateKeyFile << "cannot be read with the pass phrase set";
            complete = false;
        } else {
            configuration.setPrivateKey(key);
        }
    } else {
        LOG_WARN << "The client key file" << m_settings.privateKeyFile << "cannot be opened";
        complete = false;
    }

    m_serviceConfiguration = configuration;
    // Incomplete material is read again next time (the service refuses the request meanwhile).
    m_complete = complete;
}

QSslConfiguration ServiceTls::serviceConfiguration()
{
    if (!m_complete)
        _load();
    return m_serviceConfiguration;
}

void ServiceTls::apply(QNetworkRequest& request)
{
    if (!m_complete)
        _load();
    // The hub's certificate identifies it to the service and to no one else.
    request.setSslConfiguration(isServiceOrigin(request.url()) ? m_serviceConfiguration : m_otherHostsConfiguration);
}

} // namespace Plovant
