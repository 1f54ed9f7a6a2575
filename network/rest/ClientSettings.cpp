#include "network/rest/ClientSettings.h"

#include "app/AppConfiguration.h"
#include "app/WindowsUtils.h"

namespace Plovant {

ClientSettings ClientSettings::fromConfiguration()
{
    AppConfiguration& configuration = AppConfiguration::instance();
    ClientSettings settings;
    settings.host = configuration.restHost();
    settings.certificateFile = configuration.restClientCertificate();
    settings.privateKeyFile = configuration.restClientKey();
    settings.privateKeyPassphrase = configuration.restClientKeyPassphrase();
    settings.caCertificatesFile = configuration.restCaCertificates();
    settings.requestTimeoutMs = configuration.restRequestTimeout();
    settings.transferTimeoutMs = configuration.restTransferTimeout();
    settings.userId = &WindowsUtils::currentUserSid;
    return settings;
}

} // namespace Plovant
