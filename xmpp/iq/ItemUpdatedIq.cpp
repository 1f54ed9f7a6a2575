#include "xmpp/iq/ItemUpdatedIq.h"

namespace xmpp::iq {

ItemUpdatedIq::ItemUpdatedIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool ItemUpdatedIq::isItemUpdatedIq(const QDomElement& iq)
{
    return isKind(iq, "item-updated", { "workspace-id", "item-id", "creation-ts", "last-modification-ts", "item-content" });
}

void ItemUpdatedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "item-updated");
    if (!kind.isNull())
        m_item = ItemUpdatedInfo::parse(kind);
}

void ItemUpdatedIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    m_item.toXml(writer);
    writer->writeEndElement();
}

} // namespace xmpp::iq
