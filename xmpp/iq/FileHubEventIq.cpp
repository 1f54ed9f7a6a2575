#include "xmpp/iq/FileHubEventIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

FileHubEventIq::FileHubEventIq(const char* element)
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool FileHubEventIq::isKind(const QDomElement& iq, const char* element)
{
    return HubIq::isKind(iq, element, { "workspace-id", "file-uuid" });
}

void FileHubEventIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_fileUuid = kind.attribute(QStringLiteral("file-uuid"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

} // namespace xmpp::iq
