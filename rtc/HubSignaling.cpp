#include "rtc/HubSignaling.h"

#include "app/Logging.h"
#include "xmpp/XMPPMessenger.h"

#include <QMetaObject>
#include <QMutexLocker>

HubSignaling::HubSignaling(XMPPMessenger* messenger, const QString& ownHubId, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_ownHubId(ownHubId)
{
    if (m_messenger)
        connect(m_messenger, &XMPPMessenger::webrtcNegotiationReceived, this, &HubSignaling::webrtcNegotiation);
}

HubSignaling::~HubSignaling() = default;

QString HubSignaling::targetHubId() const
{
    QMutexLocker lock(&m_mutex);
    return m_target;
}

void HubSignaling::onCallhubidOtherpeerChanged(QString targeHubId)
{
    QMutexLocker lock(&m_mutex);
    m_target = targeHubId;
}

void HubSignaling::sendSDP(const int& peerId, const std::string& type, const std::string& sdp)
{
    _send(QString::fromStdString(type), peerId, QString(), 0, QString::fromStdString(sdp));
}

void HubSignaling::sendICE(const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate)
{
    _send(QStringLiteral("candidate"), peerId, QString::fromStdString(sdpMid), sdpMLineIndex, QString::fromStdString(candidate));
}

void HubSignaling::_send(const QString& type, int peerId, const QString& sdpMid, int sdpMLineIndex, const QString& body)
{
    const QString target = targetHubId();
    // Queued in the order the layer produces them; dropped with this object.
    QMetaObject::invokeMethod(
        this,
        [this, target, type, peerId, sdpMid, sdpMLineIndex, body] {
            if (m_messenger)
                m_messenger->webrtcNegotiation(target, type, peerId, sdpMid, sdpMLineIndex, body);
        },
        Qt::QueuedConnection);
}

void HubSignaling::webrtcNegotiation(QString from, QString to, QString m_signalingType, int m_peerId, QString m_sdpMid,
                                     int m_sdpMLineIndex, QString m_body)
{
    const QString target = targetHubId();
    if (target.isEmpty() || from != target) {
        LOG_WARN << "Dropped negotiation data of hub" << from << "that is not the call's peer" << target;
        return;
    }
    if (to != m_ownHubId) {
        LOG_WARN << "Dropped negotiation data for hub" << to << "from" << from;
        return;
    }
    if (m_signalingType == QLatin1String("offer") || m_signalingType == QLatin1String("answer"))
        emit sdpReceived(m_body, m_signalingType, m_peerId);
    else if (m_signalingType == QLatin1String("candidate"))
        emit iceReceived(m_sdpMid, m_sdpMLineIndex, m_body, m_peerId);
}
