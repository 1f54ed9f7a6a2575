#include "xmpp/iq/ItemsCreatedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

ItemsCreatedIq::ItemsCreatedIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool ItemsCreatedIq::isItemsCreatedIq(const QDomElement& iq)
{
    return isKind(iq, "items-created", { "workspace-id" });
}

void ItemsCreatedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "items-created");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
    // Only entries of the item's own element name count; anything else in the list is skipped.
    const QString entry = QStringLiteral("item-created");
    const QDomElement list = xml::child(kind, QStringLiteral("items"));
    for (QDomElement item = xml::child(list, entry); !item.isNull(); item = item.nextSiblingElement(entry)) {
        ItemCreatedInfo record = ItemCreatedInfo::parse(item);
        record.workspaceId = m_workspaceId;
        record.hubInfo = m_hubInfo;
        m_items.append(record);
    }
}

void ItemsCreatedIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("items-created"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    m_hubInfo.toXml(writer);
    writer->writeStartElement(QStringLiteral("items"));
    for (const ItemCreatedInfo& item : m_items)
        item.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
