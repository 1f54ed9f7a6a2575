#include "xmpp/iq/GetHubJidIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

GetHubJidIq::GetHubJidIq()
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
{
}

bool GetHubJidIq::isGetHubJidIq(const QDomElement& iq)
{
    return isKind(iq, "get-hub-jid", {});
}

void GetHubJidIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "get-hub-jid");
    if (kind.isNull())
        return;
    m_hubId = kind.attribute(QStringLiteral("hub-id"));
    m_status = kind.attribute(QStringLiteral("status"));
    m_hubJid = kind.attribute(QStringLiteral("hub-jid"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

void GetHubJidIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("get-hub-jid"));
    xml::writeAttribute(writer, "hub-id", m_hubId);
    xml::writeAttribute(writer, "status", m_status);
    xml::writeAttribute(writer, "hub-jid", m_hubJid);
    m_hubInfo.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
