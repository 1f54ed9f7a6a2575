#pragma once

#include "webrtc-sdk/src/signalinginterface.h"

#include <QMutex>
#include <QObject>
#include <QString>

class XMPPMessenger;

// Carries a call's negotiation data (descriptions and ICE candidates) between this hub and the
// call's peer as the messenger's negotiation messages. Outgoing data goes to the current call
// peer's hub; incoming data is taken only from that hub and only when addressed to this one,
// since anyone on the XMPP server can write to us and a forged description would steer the call.
class HubSignaling : public QObject, public kvrtc::SignalingInterface
{
    Q_OBJECT

public:
    // ownHubId: this hub's id; a message addressed to another is dropped.
    HubSignaling(XMPPMessenger* messenger, const QString& ownHubId, QObject* parent = nullptr);
    ~HubSignaling() override;

    // On a peer's executor thread: each message is handed to the messenger on this object's
    // thread, in the order produced, to the peer that was current when it was produced.
    void sendSDP(const int& peerId, const std::string& type, const std::string& sdp) override;
    void sendICE(const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate) override;

    QString targetHubId() const;

public slots:
    // The hub controller's call peer changed (empty: none).
    void onCallhubidOtherpeerChanged(QString targeHubId);

signals:
    void iceReceived(QString mid, int lineIndex, QString ice, int peerId);
    void sdpReceived(QString sdp, QString type, int peerId);

private slots:
    void webrtcNegotiation(QString from, QString to, QString m_signalingType, int m_peerId, QString m_sdpMid,
                           int m_sdpMLineIndex, QString m_body);

private:
    void _send(const QString& type, int peerId, const QString& sdpMid, int sdpMLineIndex, const QString& body);

    XMPPMessenger* m_messenger;
    const QString m_ownHubId;
    mutable QMutex m_mutex;
    QString m_target;
};
