/*
 * Hands the messenger its CA certificates once, and a callback through which it fetches proxy
 * credentials when challenged.
 */
#include "hub/MessengerSettings.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "xmpp/XMPPMessenger.h"

#include <QSslCertificate>

void MessengerSettings::apply(XMPPMessenger& messenger, const AppConfiguration& configuration)
{
    const QString authorities = configuration.restCaCertificates();
    // With no path configured, the messenger's certificates are left as they are.
    if (!authorities.isEmpty()) {
        // FixedString takes the path literally, so characters such as * or [ in it are not
        // wildcards.
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(authorities, QSsl::Pem,
                                                                                      QSslCertificate::PatternSyntax::FixedString);
        if (certificates.isEmpty())
            LOG_WARN << "No CA certificate could be read from" << authorities;
        messenger.setCaCertificates(certificates);
    }
    // The callbacks run after this function has returned, so they hold a pointer to the
    // configuration rather than to a local.
    const AppConfiguration* source = &configuration;
    messenger.setProxySettingsSource([source] {
        xmpp::LoginProxySettings settings;
        settings.answerChallenge = [source](const QNetworkProxy& asking, QString* user, QString* password) {
            if (!NetworkAccessManager::isTrustedProxy(asking))
                return false;
            *user = source->proxyUser();
            *password = source->proxyPassword();
            return true;
        };
        return settings;
    });
}
