#include "xmpp/iq/ItemDeletedIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

ItemDeletedIq::ItemDeletedIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool ItemDeletedIq::isItemDeletedIq(const QDomElement& iq)
{
    return isKind(iq, "items-deleted", { "workspace-id" }, { "items" });
}

void ItemDeletedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "items-deleted");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    // Only "item-id" entries count; anything else in the list is skipped.
    const QString entry = QStringLiteral("item-id");
    const QDomElement list = xml::child(kind, QStringLiteral("items"));
    for (QDomElement item = xml::child(list, entry); !item.isNull(); item = item.nextSiblingElement(entry))
        m_items.append(item.text());
    m_hubInfo.parse(xml::child(kind, QStringLiteral("hub-info")));
}

void ItemDeletedIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("items-deleted"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    writer->writeStartElement(QStringLiteral("items"));
    for (const QString& itemId : m_items)
        writer->writeTextElement(QStringLiteral("item-id"), itemId);
    writer->writeEndElement();
    m_hubInfo.toXml(writer);
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
