#pragma once

#include "network/rest/ClientSettings.h"

#include <QSslConfiguration>
#include <QUrl>

class QNetworkRequest;

namespace Plovant {

// The TLS of the cloud service's clients (the REST client, the release service's client): the
// server's certificate verified against the system's CAs and the deployment's own, and the hub's
// client certificate and key for the service's origin only. Material that cannot be read is
// logged and read again for the next request.
class ServiceTls
{
public:
    explicit ServiceTls(const ClientSettings& settings);

    QUrl serviceUrl() const { return m_serviceUrl; }
    // Same scheme, host and port as the service's base URL.
    bool isServiceOrigin(const QUrl& url) const;
    // Puts the configuration for the request's URL on it.
    void apply(QNetworkRequest& request);
    // The configuration of the service's own requests.
    QSslConfiguration serviceConfiguration();

private:
    void _load();

    ClientSettings m_settings;
    QUrl m_serviceUrl;
    QSslConfiguration m_serviceConfiguration;
    QSslConfiguration m_otherHostsConfiguration;
    bool m_complete = false;
};

} // namespace Plovant
