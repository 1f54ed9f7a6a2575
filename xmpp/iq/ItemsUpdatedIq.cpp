#include "xmpp/iq/ItemsUpdatedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

ItemsUpdatedIq::ItemsUpdatedIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool ItemsUpdatedIq::isItemsUpdatedIq(const QDomElement& iq)
{
    return isKind(iq, "items-updated", { "workspace-id" });
}

void ItemsUpdatedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "items-updated");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
    // Only entries of the item's own element name count; anything else in the list is skipped.
    const QString entry = QStringLiteral("item-updated");
    const QDomElement list = xml::child(kind, QStringLiteral("items"));
    for (QDomElement item = xml::child(list, entry); !item.isNull(); item = item.nextSiblingElement(entry)) {
        ItemUpdatedInfo record = ItemUpdatedInfo::parse(item);
        record.workspaceId = m_workspaceId;
        record.hubInfo = m_hubInfo;
        m_items.append(record);
    }
}

void ItemsUpdatedIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("items-updated"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    m_hubInfo.toXml(writer);
    writer->writeStartElement(QStringLiteral("items"));
    for (const ItemUpdatedInfo& item : m_items)
        item.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
