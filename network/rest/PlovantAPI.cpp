#include "PlovantAPI.h"

#include "Logging.h"
#include "NetworkAccessManager.h"
#include "RecordTypes.h"
#include "requests/LoginRequest.h"
#include "requests/RefreshLoginRequest.h"
#include "responses/LoginResponse.h"
#include "responses/RefreshLoginResponse.h"

#include <QFile>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>

namespace Plovant {

PlovantAPI::PlovantAPI(QObject* parent)
    : PlovantAPI(ClientSettings::fromConfiguration(), parent)
{
}

PlovantAPI::PlovantAPI(const ClientSettings& settings, QObject* parent)
    : NetworkAPI(parent)
    , m_settings(settings)
{
    registerRecordTypes();
    baseUrl = m_settings.host;
    m_baseUrl = QUrl(baseUrl, QUrl::TolerantMode);
    // Runs after the dispatch, which was connected first.
    connect(networkAccessManager, &NetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        if (reply == pendingLogin)
            pendingLogin = nullptr;
    });
}

PlovantAPI::~PlovantAPI() = default;

void PlovantAPI::setApiToken(const QString& token)
{
    apiToken = token;
}

void PlovantAPI::replyFinished(QNetworkReply* reply)
{
    Q_UNUSED(reply)
}

LoginResponse* PlovantAPI::login(const QString& password, const QString& serialNumber)
{
    const QString userId = m_settings.userId ? m_settings.userId() : QString();
    LoginRequest request(m_baseUrl, password, serialNumber, userId);
    auto* response = new LoginResponse();
    QNetworkReply* reply = _send(request, Verb::Post, request.body(), response, QString(), false);
    pendingLogin = reply;
    return response;
}

RefreshLoginResponse* PlovantAPI::refreshLogin(const QString& token)
{
    RefreshLoginRequest request(m_baseUrl, token);
    auto* response = new RefreshLoginResponse();
    _send(request, Verb::Put, request.body(), response, token);
    return response;
}

void PlovantAPI::abortLogin()
{
    QNetworkReply* reply = pendingLogin;
    pendingLogin = nullptr;
    if (reply)
        reply->abort();
}

QNetworkReply* PlovantAPI::_send(Request& request, Verb verb, const QByteArray& body, NetworkAPIResponse* response,
                                 const QString& token, bool withToken)
{
    static const QNetworkAccessManager::Operation operations[] = {
        QNetworkAccessManager::GetOperation, QNetworkAccessManager::PostOperation, QNetworkAccessManager::PutOperation,
        QNetworkAccessManager::DeleteOperation, QNetworkAccessManager::CustomOperation
    };
    if (!request.isValid()) {
        refuse(request, operations[int(verb)], request.refusal(), response);
        return pendingResponses.key(response);
    }
    if (withToken)
        _setTokenHeader(request, token);
    applySslConfiguration(request);
    // No cookie of an earlier answer reaches a later request.
    _resetCookies();

    const int timeout = m_settings.requestTimeoutMs;
    QNetworkReply* reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = networkAccessManager->get(request, timeout);
        break;
    case Verb::Post:
        reply = networkAccessManager->post(request, body, timeout);
        break;
    case Verb::Put:
        reply = networkAccessManager->put(request, body, timeout);
        break;
    case Verb::Delete:
        reply = networkAccessManager->deleteResource(request, timeout);
        break;
    case Verb::DeleteWithBody:
        reply = networkAccessManager->deleteResource(request, body, timeout);
        break;
    }
    if (!reply) {
        refuse(request, operations[int(verb)], QStringLiteral("the network access layer is not available"), response);
        return pendingResponses.key(response);
    }
    pendingResponses.insert(reply, response);
    return reply;
}

bool PlovantAPI::_isServiceOrigin(const QUrl& url) const
{
    const auto defaultPort = [](const QUrl& u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return url.scheme() == m_baseUrl.scheme() && url.host() == m_baseUrl.host()
           && url.port(defaultPort(url)) == m_baseUrl.port(defaultPort(m_baseUrl));
}

void PlovantAPI::_setTokenHeader(Request& request, const QString& token)
{
    // The token opens the hub's account: it goes to the service and nowhere else.
    if (!_isServiceOrigin(request.url())) {
        LOG_WARN << "No API token sent to" << request.url().host() << ": it is not the service's origin";
        return;
    }
    // Before sign-in the header goes out empty (a null value would drop it).
    QByteArray value = token.toUtf8();
    if (value.isNull())
        value = QByteArrayLiteral("");
    request.setRawHeader(tokenHeaderName, value);
}

void PlovantAPI::_resetCookies()
{
    if (QNetworkCookieJar* old = networkAccessManager->cookieJar())
        old->deleteLater();
    networkAccessManager->setCookieJar(new QNetworkCookieJar());
}

void PlovantAPI::applySslConfiguration(QNetworkRequest& request)
{
    if (!m_sslConfigurationComplete) {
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

        const auto chain = QSslCertificate::fromPath(m_settings.certificateFile, QSsl::Pem,
                                                     QSslCertificate::PatternSyntax::FixedString);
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

        m_sslConfiguration = configuration;
        // Incomplete material is read again next time (the service refuses the request meanwhile).
        m_sslConfigurationComplete = complete;
    }
    request.setSslConfiguration(m_sslConfiguration);
}

} // namespace Plovant
