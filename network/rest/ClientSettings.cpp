#include "network/rest/ClientSettings.h"

#include "app/AppConfiguration.h"
#include "app/WindowsUtils.h"

namespace Plovant {

ClientSettings ClientSettings::fromConfiguration(const AppConfiguration& configuration)
{
    ClientSettings settings;
    settings.host = configuration.restHost();
    settings.certificateFile = configuration.restClientCertificate();
    settings.privateKeyFile = configuration.restClientKey();
    settings.privateKeyPassphrase = configuration.restClientKeyPassphrase();
    settings.caCertificatesFile = configuration.restCaCertificates();
    settings.requestTimeoutMs = configuration.restRequestTimeout();
    settings.transferTimeoutMs = configuration.restTransferTimeout();
    settings.userId = &WindowsUtils::currentUserSid;
    // The configuration lives until the process ends, longer than any client.
    const AppConfiguration* source = &configuration;
    settings.proxyCredentials = [source]() { return ProxyCredentials { source->proxyUser(), source->proxyPassword() }; };
    return settings;
}

} // namespace Plovant
