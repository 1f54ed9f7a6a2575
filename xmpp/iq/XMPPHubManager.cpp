#include "xmpp/iq/XMPPHubManager.h"

#include "xmpp/XMPPConstants.h"

namespace xmpp::iq {

QStringList XMPPHubManager::discoveryFeatures() const
{
    return { QString::fromLatin1(kHubNamespace) };
}

void XMPPHubManager::setHubServerCheck(std::function<bool(const QString&)> isHubServer)
{
    m_isHubServer = std::move(isHubServer);
}

bool XMPPHubManager::admits(const QXmppIq& iq, Role role) const
{
    if (m_isHubServer && !m_isHubServer(iq.from())) {
        qWarning() << Q_FUNC_INFO << "Refused a hub-server stanza from" << iq.from() << "id" << iq.id();
        return false;
    }
    const bool request = iq.type() == QXmppIq::Get || iq.type() == QXmppIq::Set;
    if (request != (role == Role::Event)) {
        qWarning() << Q_FUNC_INFO << "Refused a hub-server stanza of an unexpected type" << int(iq.type()) << "id" << iq.id();
        return false;
    }
    return true;
}

} // namespace xmpp::iq
