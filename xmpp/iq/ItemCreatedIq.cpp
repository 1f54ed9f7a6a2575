#include "xmpp/iq/ItemCreatedIq.h"

namespace xmpp::iq {

ItemCreatedIq::ItemCreatedIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool ItemCreatedIq::isItemCreatedIq(const QDomElement& iq)
{
    return isKind(iq, "item-created", { "workspace-id", "item-id", "creation-ts", "item-content" });
}

void ItemCreatedIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "item-created");
    if (!kind.isNull())
        m_item = ItemCreatedInfo::parse(kind);
}

void ItemCreatedIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    m_item.toXml(writer);
    writer->writeEndElement();
}

} // namespace xmpp::iq
