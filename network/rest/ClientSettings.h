#pragma once

#include <QString>

#include <functional>

namespace Plovant {

// What the REST client needs of the deployment: the service's address, the TLS material that
// identifies this hub, and how long an ordinary request may take. Read from the settings file
// ("rest/" group) by fromConfiguration; tests build their own.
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

    static ClientSettings fromConfiguration();
};

} // namespace Plovant
