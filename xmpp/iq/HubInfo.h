#pragma once

#include <QDomElement>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

namespace xmpp::iq {

// A hub named in a hub-server stanza ("hub-info"): its id and name, and whether the stanza
// carried one at all.
struct HubInfo
{
    QString id;
    QString name;
    bool present = false;

    // A null element leaves the record as it is (not present).
    void parse(const QDomElement& element);
    // Writes nothing for a record that is not present.
    void toXml(QXmlStreamWriter* writer) const;

    // The "hub-info" children of a list element ("presence"), in document order; other children
    // are skipped.
    static QList<HubInfo> parseList(const QDomElement& list);
    // A "presence" element with one "hub-info" per entry; nothing for an empty list.
    static void listToXml(QXmlStreamWriter* writer, const QList<HubInfo>& hubs);

    bool operator==(const HubInfo& other) const
    {
        return id == other.id && name == other.name && present == other.present;
    }
};

} // namespace xmpp::iq
