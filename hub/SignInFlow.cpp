/*
 * Runs the REST and XMPP sign-ins and brings the different kinds of connection failure to the same
 * pair of signals. A token from login() or refreshLogin() passes through _handOut() to the API
 * client and the registered holders. The caller then starts xmppConnect(), which ends in
 * loginFullDone or in a loss. The failure handlers each call _reportLoss(), where m_lossReported
 * holds back repeats until the next attempt or connection, and then emit connectionLost, which is
 * not held back.
 */
#include "hub/SignInFlow.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "network/NetworkControl.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/LoginResponse.h"
#include "network/rest/responses/RefreshLoginResponse.h"
#include "xmpp/XMPPMessenger.h"

SignInFlow::SignInFlow(AppConfiguration* settings, Plovant::PlovantAPI* api, XMPPMessenger* messenger,
                       NetworkControl* network, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_api(api)
    , m_messenger(messenger)
    , m_network(network)
{
    if (messenger) {
        connect(messenger, &XMPPMessenger::connected, this, &SignInFlow::_onXMPPConnected);
        connect(messenger, &XMPPMessenger::loginFail, this, &SignInFlow::_onXMPPLoginFail);
        connect(messenger, &XMPPMessenger::xmppError, this, &SignInFlow::onXMPPError);
        connect(messenger, &XMPPMessenger::disconnected, this, &SignInFlow::_onXMPPDisconnected);
    }
    if (network)
        connect(network, &NetworkControl::isOnlineChanged, this, &SignInFlow::_onNetworkStateChanged);
}

void SignInFlow::_handOut(const QString& token)
{
    // Stored first, so that apiToken() already gives the new token while the holders run.
    m_apiToken = token;
    if (m_api)
        m_api->setApiToken(token);
    for (const TokenHolder& holder : qAsConst(m_tokenHolders))
        holder(token);
}

void SignInFlow::login()
{
    // m_login is a QPointer: if the response is destroyed without an answer it turns null, and a
    // new sign-in can start.
    if (!m_api || !m_settings || m_login)
        return;
    LOG_INFO << "Signing in to the service";
    Plovant::LoginResponse* response = m_api->login(m_settings->password(), m_settings->serialNumber());
    m_login = response;
    connect(response, &Plovant::LoginResponse::loginOk, this, [this, response](const QString& token, int) {
        // Drops both handlers, so that one response is answered at most once.
        QObject::disconnect(response, nullptr, this, nullptr);
        m_login = nullptr;
        _handOut(token);
        emit loginOk(token);
        // A sign-in proves the connection; the flag changes without its signal.
        if (m_network)
            m_network->setOnline(true);
    });
    connect(response, &Plovant::LoginResponse::loginError, this, [this, response](int code) {
        QObject::disconnect(response, nullptr, this, nullptr);
        // Cleared before the signal: a receiver that retries at once with login() would otherwise
        // be turned away by the check at its top.
        m_login = nullptr;
        emit loginError(code);
    });
}

void SignInFlow::refreshLogin()
{
    if (!m_api)
        return;
    Plovant::RefreshLoginResponse* response = m_api->refreshLogin(m_apiToken);
    connect(response, &Plovant::RefreshLoginResponse::refreshLoginOk, this, [this, response](const QString& token, int) {
        QObject::disconnect(response, nullptr, this, nullptr);
        // The old token stops working: nobody may keep it.
        _handOut(token);
        emit refreshLoginOk(token);
    });
    connect(response, &Plovant::RefreshLoginResponse::refreshLoginError, this, [this, response](int code) {
        QObject::disconnect(response, nullptr, this, nullptr);
        // The token handed out before stays in place here and with its holders.
        emit refreshLoginError(code);
    });
}

void SignInFlow::abortLogin()
{
    // With this cleared, the next login() sends a new request and does not join the aborted one.
    m_login = nullptr;
    if (m_api)
        m_api->abortLogin();
}

void SignInFlow::xmppConnect()
{
    if (!m_messenger || !m_settings)
        return;
    // A new attempt: its failure is reported again.
    m_lossReported = false;
    // An existing connection counts as done at once, without setting the keep-alive, id and name
    // again.
    if (m_messenger->isConnected()) {
        emit loginFullDone();
        return;
    }
    const bool started = m_messenger->login(m_settings->xmppHost(), m_settings->xmppPort(), m_settings->serialNumber(),
                                            m_settings->xmppDomain(), m_settings->xmppResource(), m_settings->password());
    // A login that cannot even start takes the same path as one the messenger reports as failed.
    if (!started)
        _onXMPPLoginFail();
}

void SignInFlow::disconnectEverything()
{
    if (m_messenger && m_messenger->isConnected())
        m_messenger->logout();
}

void SignInFlow::setXmppHubName(const QString& hubName)
{
    if (m_messenger)
        m_messenger->setHubName(hubName);
}

bool SignInFlow::isConnectedToXMPPServers() const
{
    return m_messenger && m_messenger->isConnected();
}

void SignInFlow::_onXMPPConnected()
{
    m_lossReported = false;
    // Set before loginFullDone, so that its receivers find the messenger configured.
    m_messenger->setKeepAliveInterval(kKeepAliveIntervalS);
    m_messenger->setKeepAliveTimeout(kKeepAliveTimeoutS);
    m_messenger->setHubId(m_settings->hubId());
    m_messenger->setHubName(m_settings->hubName());
    emit loginFullDone();
}

void SignInFlow::_logOutWhenOnline()
{
    // Without a network object the network counts as online.
    if (m_messenger && (!m_network || m_network->isOnline()))
        m_messenger->logout();
}

void SignInFlow::_reportLoss(bool queued)
{
    if (m_lossReported)
        return;
    // Set before the signal goes out: if a receiver or a logout causes another loss meanwhile,
    // that one is not reported again.
    m_lossReported = true;
    // A report queued by onXMPPError() leaves only when the event loop runs again, so after the
    // connectionLost emitted there. It is dropped if this object is destroyed first.
    if (queued)
        QMetaObject::invokeMethod(this, [this] { emit servicesConnectionError(); }, Qt::QueuedConnection);
    else
        emit servicesConnectionError();
}

void SignInFlow::onXMPPError()
{
    qWarning() << Q_FUNC_INFO;
    _logOutWhenOnline();
    _reportLoss(true);
    emit connectionLost();
}

void SignInFlow::_onXMPPDisconnected()
{
    qWarning() << Q_FUNC_INFO;
    _logOutWhenOnline();
    _reportLoss(false);
    emit connectionLost();
}

void SignInFlow::_onXMPPLoginFail()
{
    qWarning() << Q_FUNC_INFO;
    _reportLoss(false);
    emit connectionLost();
}

void SignInFlow::_onNetworkStateChanged()
{
    if (!m_network || m_network->isOnline())
        return;
    // Logs out directly, because _logOutWhenOnline() would skip it now that the network is
    // offline. If the logout leads straight to _onXMPPDisconnected(), the report below stays
    // silent.
    if (m_messenger && m_messenger->isConnected())
        m_messenger->logout();
    _reportLoss(false);
    emit connectionLost();
}
