/*
 * Runs the signalling of one call at a time between this hub and a peer, and ties it to the media
 * call in the bridge. An outgoing call goes from a look-up through Calling to Connecting once the
 * peer accepts; an incoming one goes from Ringing to Connecting when it is accepted here. Both
 * become Connected when the bridge reports the connection. Messages and bridge reports that do not
 * fit the current status are ignored, and messages about a running call must also come from its
 * peer. m_bridgeCall tells whether the bridge works for the present call, which filters out late
 * reports of an earlier one.
 */
#include "hub/CallFlow.h"

#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "hub/RecentListControl.h"
#include "rtc/CallBridge.h"
#include "xmpp/XMPPMessenger.h"

CallFlow::CallFlow(AppConfiguration* settings, XMPPMessenger* messenger, CallBridge* bridge, RecentListControl* recentList,
                   QObject* parent)
    : LookupFlow(settings, messenger, { None, Searching, Calling }, parent)
    , m_bridge(bridge)
    , m_recentList(recentList)
{
    // Messenger and bridge are both optional; without one its events simply never arrive.
    if (messenger) {
        connect(messenger, &XMPPMessenger::callToHubReceived, this, &CallFlow::_onCallToHubReceived);
        connect(messenger, &XMPPMessenger::callAcceptedReceived, this, &CallFlow::_onCallAcceptedReceived);
        connect(messenger, &XMPPMessenger::callRefusedReceived, this, &CallFlow::_onCallRefusedReceived);
        connect(messenger, &XMPPMessenger::closeCallReceived, this, &CallFlow::_onCloseCallReceived);
        connect(messenger, &XMPPMessenger::enableCameraReceived, this, &CallFlow::_onEnableCameraReceived);
    }
    if (bridge) {
        // The bridge reports from its own thread: these arrive queued.
        connect(bridge, &CallBridge::userInitialized, this, [] { LOG_INFO << "Call initialized"; });
        connect(bridge, &CallBridge::userConnected, this, &CallFlow::_onBridgeConnected);
        connect(bridge, &CallBridge::userDisconnected, this, [this] { _onBridgeEnded("disconnected", QString()); });
        connect(bridge, &CallBridge::userClosed, this, [this](const QString& message) { _onBridgeEnded("closed", message); });
        connect(bridge, &CallBridge::userFailed, this, [this](const QString& message) { _onBridgeFailed("failed", message); });
        connect(bridge, &CallBridge::userError, this, [this](const QString& message) { _onBridgeFailed("error", message); });
    }
}

// None acts as a local reset: it stops the look-up and hangs up, but sends the peer nothing,
// unlike closeCall. Drop, which leaves incoming calls unanswered, can only be entered from None or
// Drop itself. Other valid values are set without checking the transition.
void CallFlow::setStatus(int status)
{
    if (status < None || status >= Max) {
        LOG_WARN << "Not a call status:" << status;
        return;
    }
    if (status == Drop && this->status() != None && this->status() != Drop) {
        LOG_WARN << "Calls cannot be dropped while a call is in" << this->status() << "state";
        return;
    }
    if (status == None && this->status() != None) {
        _stopLookup();
        _setStatus(None);
        _hangUp();
        return;
    }
    _setStatus(status);
}

void CallFlow::callToHub(const QString& hubId)
{
    // Drop counts as not free too, so no call can be placed while incoming ones are being dropped.
    if (status() != None) {
        LOG_WARN << "Trying to call when Hub is in" << status() << "state";
        return;
    }
    if (hubId == _ownHubId()) {
        emit callHubIdSameAsUser(hubId);
        return;
    }
    _startLookup(hubId);
}

bool CallFlow::_onPeerFound(const QString& hubId, const QString&)
{
    // Only an unaddressable peer ends the call here; any other outcome of sending leaves it
    // waiting for the peer's answer.
    if (_sendToHub("The call", hubId, [&] { return m_messenger->callToHub(hubId); }) != Sent::Unaddressable)
        return true;
    _setStatus(None);
    _hangUp();
    emit callError(hubId, 0);
    return false;
}

void CallFlow::acceptCall()
{
    if (status() != Ringing) {
        LOG_WARN << "Trying to accept a call when Hub is in" << status() << "state";
        return;
    }
    _setStatus(Connecting);
    // The bridge call is made before the acceptance leaves, because the caller starts its doCall
    // as soon as the acceptance reaches it.
    _createCall(false);
    const QString peer = peerId();
    if (_sendToHub("The call's acceptance", peer, [&] { return m_messenger->callAccepted(peer); }) == Sent::Unaddressable) {
        _setStatus(None);
        _hangUp();
        emit callError(peer, 0);
    }
}

void CallFlow::rejectCall()
{
    _refuse(XMPPMessenger::CallRefuseByUser);
}

void CallFlow::refuseCallNoCamera()
{
    _refuse(XMPPMessenger::CallRefuseNoCamera);
}

// Shared by both refusals. The peer id is read after the status becomes None, so this relies on
// _setStatus leaving it in place.
void CallFlow::_refuse(int code)
{
    if (status() != Ringing) {
        LOG_WARN << "Trying to reject a call when Hub is in" << status() << "state";
        return;
    }
    _setStatus(None);
    const QString peer = peerId();
    _sendToHub("The call's refusal", peer,
               [&] { return m_messenger->callRefused(peer, XMPPMessenger::CallRefuseCode(code)); });
    _hangUp();
    emit callRejected(peer);
}

void CallFlow::closeCall(bool stopLocalCamera)
{
    // Done before the status is looked at, so the camera stops even when there is no call to
    // close.
    if (stopLocalCamera && m_bridge)
        m_bridge->stopLocalCamera();
    switch (status()) {
    // The peer has not been called yet, so it is told nothing.
    case Searching:
        // A look-up answer that comes later finds no flow searching.
        _stopLookup();
        _setStatus(None);
        _hangUp();
        return;
    case Calling:
    case Connecting:
    case Connected: {
        _setStatus(None);
        const QString peer = peerId();
        _sendToHub("The call's end", peer, [&] { return m_messenger->closeCall(peer); });
        _hangUp();
        return;
    }
    // Ringing ends up here as well: an incoming call is turned down with rejectCall or
    // refuseCallNoCamera, which send a refusal code.
    default:
        LOG_WARN << "Trying to close a call when Hub is in" << status() << "state";
    }
}

void CallFlow::toogleCamera()
{
    // Without a peer called or calling there is nobody to tell about the camera.
    if (status() == None || status() == Searching)
        return;
    if (m_bridge)
        m_bridge->toogleCamera();
    // Sent after the toggle, as the state is read back from the bridge.
    _sendCameraState();
}

// Hangs up without sending a closing message to the peer.
void CallFlow::resetForLostConnection()
{
    LookupFlow::resetForLostConnection();
    _hangUp();
}

void CallFlow::_onCallToHubReceived(const QString& from, const QString& to, const QString& name)
{
    qInfo() << Q_FUNC_INFO << from << to << tessary::log::peerText(name, kMaxHubNameLength) << ", current status" << status();
    switch (status()) {
    case None:
        setPeerName(name);
        setPeerId(from);
        // Emitted while the status is still None: a directly connected slot that calls acceptCall
        // at once is turned away, as that needs Ringing.
        emit callReceived(from, name);
        _setStatus(Ringing);
        return;
    case Drop:
        // The caller gets no answer at all, unlike the busy refusal below.
        qInfo() << Q_FUNC_INFO << "Dropping call";
        return;
    // The running call is left untouched. If this hub is connected to A and B calls, B gets
    // CallRefuseBusy, and peer id and name remain those of A.
    default:
        _sendToHub("The busy answer", from,
                   [&] { return m_messenger->callRefused(from, XMPPMessenger::CallRefuseBusy); });
    }
}

// Guards a running call against messages from other hubs, such as a late one from an earlier peer.
// The signature makes the log name the calling handler.
bool CallFlow::_fromPeer(const char* signature, const char* what, const QString& from) const
{
    if (from == peerId())
        return true;
    qWarning() << signature << what << from;
    return false;
}

void CallFlow::_onCallAcceptedReceived(const QString& from, const QString&, const QString&)
{
    if (status() != Calling) {
        qWarning() << Q_FUNC_INFO << "Call Accepted data received when in bad status" << status();
        return;
    }
    if (!_fromPeer(Q_FUNC_INFO, "Call Accepted data received to other hubId", from))
        return;
    _setStatus(Connecting);
    // Only now does the caller's side make its bridge call, so bridge reports that arrive during
    // Calling belong to no present call and are ignored. The call has to exist before doCall.
    _createCall(true);
    if (m_bridge)
        m_bridge->doCall();
    emit callAccepted(from);
}

void CallFlow::_onCallRefusedReceived(const QString& from, const QString&, const QString& name, int code)
{
    if (status() != Calling) {
        qWarning() << Q_FUNC_INFO << "Call Refused data received when in bad status" << status();
        return;
    }
    if (!_fromPeer(Q_FUNC_INFO, "Call Refused data received to other hubId", from))
        return;
    // The status is None before callRefused goes out, so a slot may place the next call straight
    // away.
    _setStatus(None);
    _hangUp();
    emit callRefused(name, code);
}

void CallFlow::_onCloseCallReceived(const QString& from, const QString&, const QString& name)
{
    qWarning() << Q_FUNC_INFO << "Call status:" << status();
    // Ringing is included because the caller may give up before the call is answered here. While
    // Searching no peer has been called, so a closing message cannot concern this flow.
    switch (status()) {
    case Calling:
    case Ringing:
    case Connecting:
    case Connected:
        if (!_fromPeer(Q_FUNC_INFO, "Call Closed data received to other hubId", from))
            return;
        _hangUp();
        _setStatus(None);
        emit callClosed(name);
        return;
    default:
        qWarning() << Q_FUNC_INFO << "Call Closed data received when in bad status" << status();
    }
}

void CallFlow::_onEnableCameraReceived(const QString& from, const QString&, bool enabled)
{
    if (status() != Connected) {
        qWarning() << Q_FUNC_INFO << "Camera change received when in bad status" << status();
        return;
    }
    if (_fromPeer(Q_FUNC_INFO, "Camera change received to other hubId", from))
        emit callCameraChanged(from, enabled);
}

void CallFlow::_onBridgeConnected()
{
    qInfo() << Q_FUNC_INFO;
    // The report is queued, so the call may have been closed since the bridge sent it. Both
    // conditions are needed: a new call that is still Calling has no bridge call yet.
    if (status() != Connecting || !m_bridgeCall) {
        LOG_INFO << "Connected call ignored: no call is connecting, status" << status();
        return;
    }
    const QString peer = peerId();
    // Only calls that really connect enter the recent list; refused or unanswered ones do not.
    if (m_recentList)
        m_recentList->addEntry(peer, peerName());
    // Applies the camera setting the bridge already holds to the new connection, then tells the
    // peer; the microphone follows in the same way.
    if (m_bridge)
        m_bridge->enableCamera(m_bridge->cameraEnabled(), false);
    _sendCameraState();
    if (m_bridge)
        m_bridge->enableMic(m_bridge->micEnabled(), false);
    emit callConnected(peer);
    _setStatus(Connected);
}

// The peer is sent nothing here, in contrast to _onBridgeFailed. _hangUp clears m_bridgeCall, so a
// "closed" that follows a "disconnected" is ignored and callClosed is emitted once.
void CallFlow::_onBridgeEnded(const char* event, const QString& message)
{
    qInfo() << Q_FUNC_INFO << event << message;
    if (status() == None || !m_bridgeCall)
        return;
    _hangUp();
    // The status turns None only afterwards, so a directly connected slot cannot start a new call
    // from this signal.
    emit callClosed(peerId());
    _setStatus(None);
}

void CallFlow::_onBridgeFailed(const char* event, const QString& message)
{
    qInfo() << Q_FUNC_INFO << event << message;
    if (status() == None || !m_bridgeCall)
        return;
    const QString peer = peerId();
    // A failure on this side may be unknown to the peer, so it is told to close; otherwise it
    // could go on waiting.
    _sendToHub("The call's end", peer, [&] { return m_messenger->closeCall(peer); });
    _hangUp();
    emit callError(peer, 0);
    _setStatus(None);
}

// The flag is set before the bridge starts, so its first reports already count. Caller is true on
// the side that placed the call and false on the side that accepted it.
void CallFlow::_createCall(bool caller)
{
    if (!m_bridge)
        return;
    m_bridgeCall = true;
    m_bridge->createCall(caller);
}

// Also runs when no bridge call was made, as after a refusal or a cancelled look-up, so
// CallBridge::hangUp has to cope with having nothing to end.
void CallFlow::_hangUp()
{
    m_bridgeCall = false;
    if (m_bridge)
        m_bridge->hangUp();
}

void CallFlow::_sendCameraState()
{
    const QString peer = peerId();
    // Without a bridge the camera is reported as off.
    const bool enabled = m_bridge ? m_bridge->cameraEnabled() : false;
    _sendToHub("The camera state", peer, [&] { return m_messenger->enableCamera(peer, enabled); });
}
