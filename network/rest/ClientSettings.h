#pragma once

#include "network/NetworkAccessManager.h"

#include <QString>

#include <functional>

class AppConfiguration;

namespace Plovant {

// What the REST client needs of the deployment: the service's address, the TLS material that
// identifies this hub, how long a request may take and what a proxy that asks is given. main
// reads them from the settings file with fromConfiguration; tests build their own.
struct ClientSettings
{
    QString host;                // base URL, "https://<host>/canvas/api"
    QString certificateFile;     // PEM client certificate (its chain may follow it)
    QString privateKeyFile;      // PEM RSA private key, protected by the pass phrase
    QString privateKeyPassphrase;
    QString caCertificatesFile;  // optional PEM CAs trusted besides the system's
    int requestTimeoutMs = 30000;
    int transferTimeoutMs = 60000; // uploads and downloads: longest time without progress
    // The stable identifier of the local account, sent as "X-User-Id" at sign-in.
    std::function<QString()> userId;
    // Asked when a proxy wants credentials; none when unset.
    NetworkAccessManager::ProxyCredentialsSource proxyCredentials;

    // The "rest/" group of the settings file, the proxy credentials of its "proxy/" group (read
    // when a proxy asks) and the local account's id.
    static ClientSettings fromConfiguration(const AppConfiguration& configuration);
};

} // namespace Plovant
