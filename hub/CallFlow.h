#pragma once

#include "hub/LookupFlow.h"

#include <QPointer>

class CallBridge;
class RecentListControl;

// The call between two hubs, on both sides: the look-up of the called hub, the call messages
// between the hubs and the call bridge that carries the media. Every way back to no call hangs
// the bridge up. The bridge's events count only for the call it holds for this flow (made by
// createCall and not hung up since); "connected" also only while connecting.
class CallFlow : public LookupFlow
{
    Q_OBJECT

public:
    // The values of HubConnectionManager::CallStatus.
    enum Status { None = -1, Searching = 0, Calling = 1, Ringing = 2, Connecting = 3, Connected = 4, Drop = 5, Max = 6 };

    CallFlow(AppConfiguration* settings, XMPPMessenger* messenger, CallBridge* bridge, RecentListControl* recentList,
             QObject* parent = nullptr);

    // The screens' writer: DROP only while no call is under way (incoming calls are then
    // dropped); NONE over a call hangs the bridge up.
    void setStatus(int status);

    void callToHub(const QString& hubId);
    void acceptCall();
    void rejectCall();
    void refuseCallNoCamera();
    void closeCall(bool stopLocalCamera = true);
    void toogleCamera();

    void resetForLostConnection() override;

signals:
    void callReceived(QString hubId, QString hubName);
    void callHubIdSameAsUser(QString hubId);
    void callAccepted(QString hubId);
    void callConnected(QString hubId);
    void callRefused(QString hubId, int code);
    void callClosed(QString hubId);
    void callError(QString hubId, int code);
    void callCameraChanged(QString hubId, bool cameraEnabled);
    void callRejected(QString hubId);

protected:
    bool _onPeerFound(const QString& hubId, const QString& hubName) override;
    void _onLookupFailed() override { _hangUp(); }

private:
    void _onCallToHubReceived(const QString& from, const QString& to, const QString& name);
    void _onCallAcceptedReceived(const QString& from, const QString& to, const QString& name);
    void _onCallRefusedReceived(const QString& from, const QString& to, const QString& name, int code);
    void _onCloseCallReceived(const QString& from, const QString& to, const QString& name);
    void _onEnableCameraReceived(const QString& from, const QString& to, bool enabled);
    void _onBridgeConnected();
    void _onBridgeEnded(const char* event, const QString& message);
    void _onBridgeFailed(const char* event, const QString& message);

    void _refuse(int code);
    void _createCall(bool caller);
    void _hangUp();
    // A call message of another hub than the peer's is not the call's.
    bool _fromPeer(const char* signature, const char* what, const QString& from) const;
    // Tells the peer whether this hub's camera is on.
    void _sendCameraState();

    QPointer<CallBridge> m_bridge;
    RecentListControl* m_recentList;
    // The bridge holds a call made by this flow, not hung up since.
    bool m_bridgeCall = false;
};
