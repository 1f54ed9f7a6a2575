#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppConfiguration;
class NetworkControl;
class XMPPMessenger;
namespace Plovant {
class LoginResponse;
class PlovantAPI;
}

// The hub's two sign-ins and the service connections' failures. First over REST as the hub,
// which gives the API token that the REST client and every other holder of the token carry (a
// refreshed token reaches them all alike); then to the XMPP server, with the keep-alive set once
// the connection is up. A lost connection, however it shows (an error, the end of the
// connection, a failed login, the network going offline, a send that fails), is reported once
// with servicesConnectionError until the next XMPP sign-in, and every flow is reset
// (connectionLost). Nothing reconnects by itself: the screens sign in again.
class SignInFlow : public QObject
{
    Q_OBJECT

public:
    static constexpr int kKeepAliveIntervalS = 15;
    static constexpr int kKeepAliveTimeoutS = 5;

    using TokenHolder = std::function<void(const QString& token)>;

    SignInFlow(AppConfiguration* settings, Plovant::PlovantAPI* api, XMPPMessenger* messenger, NetworkControl* network,
               QObject* parent = nullptr);

    // Another holder of the API token besides the REST client (the real-time client, the release
    // service); each gets the token of every sign-in and refresh.
    void addTokenHolder(TokenHolder holder) { m_tokenHolders.append(std::move(holder)); }
    QString apiToken() const { return m_apiToken; }

    // A sign-in asked for while one is under way joins it: that one's answer is the answer. The
    // program asks before its interface is built, and the interface asks again when it shows.
    void login();
    void refreshLogin();
    void abortLogin();
    void xmppConnect();
    void disconnectEverything();
    void setXmppHubName(const QString& hubName);
    bool isConnectedToXMPPServers() const;

    // An XMPP error, and the path of every send that fails.
    void onXMPPError();

signals:
    void loginOk(QString token);
    void loginFullDone();
    void loginError(int httpErrorCode);
    void refreshLoginOk(QString token);
    void refreshLoginError(int httpErrorCode);
    void servicesConnectionError();
    // Every flow goes back to idle.
    void connectionLost();

private:
    void _onXMPPConnected();
    void _onXMPPLoginFail();
    void _onXMPPDisconnected();
    void _onNetworkStateChanged();
    void _logOutWhenOnline();
    // Once per connection; queued: receivers hear it after the handler has ended.
    void _reportLoss(bool queued);
    void _handOut(const QString& token);

    AppConfiguration* m_settings;
    Plovant::PlovantAPI* m_api;
    QPointer<XMPPMessenger> m_messenger;
    QPointer<NetworkControl> m_network;
    QString m_apiToken;
    QList<TokenHolder> m_tokenHolders;
    // The REST sign-in under way, if any.
    QPointer<Plovant::LoginResponse> m_login;
    // The loss of the current connection (or sign-in attempt) has been reported.
    bool m_lossReported = false;
};
