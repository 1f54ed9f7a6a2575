#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/StanzaFields.h"

#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

namespace xmpp::iq {

// One board item the hub server announces as created: the shape JSON of the item as "content".
struct ItemCreatedInfo
{
    static constexpr char kElement[] = "item-created";

    QString workspaceId;
    QString itemId;
    qint64 creationTs = 0;
    QString content;
    HubInfo hubInfo;

    // Reads an "item-created" element (its attributes and its "hub-info" child).
    static ItemCreatedInfo parse(const QDomElement& element) { return xml::readRecord<ItemCreatedInfo>(element); }
    void toXml(QXmlStreamWriter* writer) const { xml::writeRecord(writer, *this); }

    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.workspaceId);
        io("item-id", self.itemId);
        io("creation-ts", self.creationTs);
        io("item-content", self.content);
        io(self.hubInfo);
    }
};

} // namespace xmpp::iq
