#pragma once

#include "network/rest/ClientSettings.h"
#include "tests/common/CloudStandIn.h"

// The REST client's settings for the cloud stand-in: its address, the test PKI and a fixed user id.
inline Plovant::ClientSettings cloudClientSettings(const CloudStandIn& standIn, bool untrusted = false)
{
    Plovant::ClientSettings settings;
    settings.host = untrusted ? standIn.untrustedBaseUrl() : standIn.baseUrl();
    settings.certificateFile = CloudStandIn::clientCertificateFile();
    settings.privateKeyFile = CloudStandIn::clientKeyFile();
    settings.privateKeyPassphrase = CloudStandIn::clientKeyPassphrase();
    settings.caCertificatesFile = CloudStandIn::caCertificateFile();
    settings.requestTimeoutMs = 15000;
    settings.transferTimeoutMs = 15000;
    settings.userId = [] { return QStringLiteral("S-1-5-21-1-2-3-1001"); };
    return settings;
}
