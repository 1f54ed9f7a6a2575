#include "xmpp/iq/HubInfo.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

void HubInfo::parse(const QDomElement& element)
{
    if (element.isNull())
        return;
    present = true;
    name = element.attribute(QStringLiteral("name"));
    id = element.attribute(QStringLiteral("id"));
}

void HubInfo::toXml(QXmlStreamWriter* writer) const
{
    if (!present)
        return;
    writer->writeStartElement(QStringLiteral("hub-info"));
    xml::writeAttribute(writer, "name", name);
    xml::writeAttribute(writer, "id", id);
    writer->writeEndElement();
}

QList<HubInfo> HubInfo::parseList(const QDomElement& list)
{
    QList<HubInfo> hubs;
    if (list.isNull())
        return hubs;
    const QString entry = QStringLiteral("hub-info");
    for (QDomElement element = list.firstChildElement(entry); !element.isNull(); element = element.nextSiblingElement(entry)) {
        HubInfo hub;
        hub.parse(element);
        hubs.append(hub);
    }
    return hubs;
}

void HubInfo::listToXml(QXmlStreamWriter* writer, const QList<HubInfo>& hubs)
{
    if (hubs.isEmpty())
        return;
    writer->writeStartElement(QStringLiteral("presence"));
    for (const HubInfo& hub : hubs)
        hub.toXml(writer);
    writer->writeEndElement();
}

} // namespace xmpp::iq
