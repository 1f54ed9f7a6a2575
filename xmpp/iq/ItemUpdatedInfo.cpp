#include "xmpp/iq/ItemUpdatedInfo.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

ItemUpdatedInfo ItemUpdatedInfo::parse(const QDomElement& element)
{
    ItemUpdatedInfo item;
    item.workspaceId = element.attribute(QStringLiteral("workspace-id"));
    item.itemId = element.attribute(QStringLiteral("item-id"));
    item.creationTs = xml::toInt64(element.attribute(QStringLiteral("creation-ts")));
    item.lastModificationTs = xml::toInt64(element.attribute(QStringLiteral("last-modification-ts")));
    item.content = element.attribute(QStringLiteral("item-content"));
    item.hubInfo.parse(xml::child(element, QStringLiteral("hub-info")));
    return item;
}

void ItemUpdatedInfo::toXml(QXmlStreamWriter* writer) const
{
    writer->writeStartElement(QStringLiteral("item-updated"));
    xml::writeAttribute(writer, "workspace-id", workspaceId);
    xml::writeAttribute(writer, "item-id", itemId);
    xml::writeAttribute(writer, "creation-ts", QString::number(creationTs));
    xml::writeAttribute(writer, "last-modification-ts", QString::number(lastModificationTs));
    xml::writeAttribute(writer, "item-content", content);
    hubInfo.toXml(writer);
    writer->writeEndElement();
}

} // namespace xmpp::iq
