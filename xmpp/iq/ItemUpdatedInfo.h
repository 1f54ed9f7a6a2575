#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/StanzaFields.h"

#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

namespace xmpp::iq {

// One board item the hub server announces as changed: the shape JSON of the item as "content".
struct ItemUpdatedInfo
{
    static constexpr char kElement[] = "item-updated";

    QString workspaceId;
    QString itemId;
    qint64 creationTs = 0;
    qint64 lastModificationTs = 0;
    QString content;
    HubInfo hubInfo;

    // Reads an "item-updated" element (its attributes and its "hub-info" child).
    static ItemUpdatedInfo parse(const QDomElement& element) { return xml::readRecord<ItemUpdatedInfo>(element); }
    void toXml(QXmlStreamWriter* writer) const { xml::writeRecord(writer, *this); }

    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.workspaceId);
        io("item-id", self.itemId);
        io("creation-ts", self.creationTs);
        io("last-modification-ts", self.lastModificationTs);
        io("item-content", self.content);
        io(self.hubInfo);
    }
};

} // namespace xmpp::iq
