#pragma once

#include "ClientSettings.h"
#include "NetworkAPI.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace Plovant {

class LoginResponse;
class RefreshLoginResponse;
class Request;

// The cloud service's REST client: one method per endpoint, each returning at once a new
// response object that answers once through its signals. The caller connects to it right after
// the call and deletes it after its answer; to give up early it aborts (abortAll, abortLogin)
// and deletes the object after its failure answer.
class PlovantAPI : public NetworkAPI
{
    Q_OBJECT

public:
    // Reads its settings from the settings file ("rest/" group).
    explicit PlovantAPI(QObject* parent = nullptr);
    explicit PlovantAPI(const ClientSettings& settings, QObject* parent = nullptr);
    ~PlovantAPI() override;

    void setApiToken(const QString& token);

    LoginResponse* login(const QString& password, const QString& serialNumber);
    RefreshLoginResponse* refreshLogin(const QString& token);
    void abortLogin();

    void replyFinished(QNetworkReply* reply) override;

    QUrl serviceUrl() const { return m_baseUrl; }

private:
    enum class Verb { Get, Post, Put, Delete, DeleteWithBody };

    void applySslConfiguration(QNetworkRequest& request);
    // The common set-up and the send: token header, TLS, a fresh cookie store, the time-out.
    // A request that cannot be sent makes the response fail from the event loop instead.
    QNetworkReply* _send(Request& request, Verb verb, const QByteArray& body, NetworkAPIResponse* response,
                         const QString& token, bool withToken = true);
    void _setTokenHeader(Request& request, const QString& token);
    bool _isServiceOrigin(const QUrl& url) const;
    void _resetCookies();

    QByteArray tokenHeaderName = QByteArrayLiteral("X-Api-Token");
    QString apiToken;
    QPointer<QNetworkReply> pendingLogin;
    int lockCount = 0;
    QMutex lockMutex;

    ClientSettings m_settings;
    QUrl m_baseUrl;
    QSslConfiguration m_sslConfiguration;
    bool m_sslConfigurationComplete = false;
};

} // namespace Plovant
