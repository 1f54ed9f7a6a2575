#pragma once

#include "network/rest/ClientSettings.h"
#include "network/rest/ServiceTls.h"

#include <QByteArray>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class NetworkAccessManager;
class QNetworkReply;

namespace Plovant {

class MultipartBody;
class Request;
class UploadBody;

// How the REST client's requests leave: the API token and the hub's client certificate (both to
// the service's origin only), the trusted CAs, a fresh cookie store for every request, the time-out of an ordinary
// request and the progress watch of a transfer. Every send returns the new reply, or null when
// the network access layer is gone.
class Transport
{
public:
    Transport(NetworkAccessManager* manager, const ClientSettings& settings);

    QUrl serviceUrl() const { return m_serviceUrl; }
    void setApiToken(const QString& token) { m_apiToken = token; }
    // Sets up the secure connection to the service before the first request needs it.
    void openServiceConnection();

    // With the client's API token.
    QNetworkReply* send(Request& request, const QByteArray& body);
    // With the given token in place of the client's (the token refresh).
    QNetworkReply* sendWithToken(Request& request, const QByteArray& body, const QString& token);
    // With no token at all (the sign-in).
    QNetworkReply* sendWithoutToken(Request& request, const QByteArray& body);
    // A multipart body (its parts appended, not yet finished); the body and its files go with the reply.
    QNetworkReply* sendMultipart(Request& request, MultipartBody* body);

private:
    QNetworkReply* _send(Request& request, const QByteArray& body, const QString* token);
    void _prepare(Request& request, const QString* token);
    // A POST creates something at the service: its body is one-shot, so that it goes out once.
    QNetworkReply* _sendBody(Request& request, UploadBody* body, int timeoutMs);
    QNetworkReply* _started(QNetworkReply* reply, const Request& request);
    void _watchTransfer(QNetworkReply* reply);
    void _boundAnswer(QNetworkReply* reply, qint64 largest);
    void _setTokenHeader(Request& request, const QString& token);
    void _resetCookies();
    void _applySslConfiguration(QNetworkRequest& request);

    QPointer<NetworkAccessManager> m_manager;
    ClientSettings m_settings;
    QUrl m_serviceUrl;
    QString m_apiToken;
    ServiceTls m_tls;
};

} // namespace Plovant
