#pragma once

#include "xmpp/iq/HubInfo.h"

#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

namespace xmpp::iq {

// One board item the hub server announces as changed: the shape JSON of the item as "content".
struct ItemUpdatedInfo
{
    QString workspaceId;
    QString itemId;
    qint64 creationTs = 0;
    qint64 lastModificationTs = 0;
    QString content;
    HubInfo hubInfo;

    // Reads an "item-updated" element (its attributes and its "hub-info" child).
    static ItemUpdatedInfo parse(const QDomElement& element);
    void toXml(QXmlStreamWriter* writer) const;
};

} // namespace xmpp::iq
