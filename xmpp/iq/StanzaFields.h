#pragma once

#include "xmpp/iq/BoardOrder.h"
#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/StanzaXml.h"

#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

// A stanza kind (or a record it carries) lists its fields once, in the order they are written, in
// a static member template
//
//     template <typename Self, typename Io>
//     static void fields(Self& self, Io&& io) { io("workspace-id", self.m_workspaceId); io(self.m_hubInfo); }
//
// and that one list both reads the element (with a FieldReader) and writes it (with a
// FieldWriter), with the value encodings of StanzaXml.h.
namespace xmpp::iq::xml {

// Reads fields out of an element. A missing attribute reads as an empty string, 0 or false; a
// missing child leaves its field as it is.
class FieldReader
{
public:
    explicit FieldReader(const QDomElement& element)
        : m_element(element)
    {
    }

    void operator()(const char* name, QString& value) const;
    void operator()(const char* name, int& value) const;
    void operator()(const char* name, qint64& value) const;
    void operator()(const char* name, bool& value) const;
    // The "hub-info" child.
    void operator()(HubInfo& hub) const;
    // The "presence" list.
    void operator()(QList<HubInfo>& presence) const;
    // The "boards" list.
    void operator()(QList<BoardOrder>& boards) const;

    // An attribute whose absence keeps the field's value.
    void ifPresent(const char* name, int& value) const;
    // The element's text, CDATA sections included.
    void text(QString& value) const;
    // The texts of the entry elements of a list child, in document order; other children are skipped.
    void texts(const char* list, const char* entry, QStringList& values) const;

    // The records of a list child, one per child named Record::kElement, in document order;
    // other children are skipped.
    template <typename Record>
    void records(const char* list, QList<Record>& values) const
    {
        const QString entry = QLatin1String(Record::kElement);
        for (QDomElement element = xml::child(child(QLatin1String(list)), entry); !element.isNull();
             element = element.nextSiblingElement(entry))
            values.append(Record::parse(element));
    }

    // The fields of a child element, read by fill(FieldReader); nothing without that child.
    template <typename Fill>
    void child(const char* name, Fill fill) const
    {
        const QDomElement element = child(QLatin1String(name));
        if (!element.isNull())
            fill(FieldReader(element));
    }

private:
    QDomElement child(const QString& name) const;

    QDomElement m_element;
};

// Writes fields into the element that is open, in the order they come. Empty attribute values
// are left out; numbers and flags are always written.
class FieldWriter
{
public:
    explicit FieldWriter(QXmlStreamWriter* writer)
        : m_writer(writer)
    {
    }

    void operator()(const char* name, const QString& value) const;
    void operator()(const char* name, int value) const;
    void operator()(const char* name, qint64 value) const;
    void operator()(const char* name, bool value) const;
    // "hub-info", unless the record is not present.
    void operator()(const HubInfo& hub) const;
    // "presence", unless the list is empty.
    void operator()(const QList<HubInfo>& presence) const;

    void ifPresent(const char* name, int value) const { (*this)(name, value); }
    // As one CDATA section.
    void text(const QString& value) const;
    // The list element, also when it is empty, with one text element per value.
    void texts(const char* list, const char* entry, const QStringList& values) const;

    // The list element, also when it is empty, with one element per record.
    template <typename Record>
    void records(const char* list, const QList<Record>& values) const
    {
        m_writer->writeStartElement(QLatin1String(list));
        for (const Record& value : values)
            value.toXml(m_writer);
        m_writer->writeEndElement();
    }

private:
    QXmlStreamWriter* m_writer;
};

// A record that lists its fields, read from its element and written as its element
// (Record::kElement).
template <typename Record>
Record readRecord(const QDomElement& element)
{
    Record record;
    Record::fields(record, FieldReader(element));
    return record;
}

template <typename Record>
void writeRecord(QXmlStreamWriter* writer, const Record& record)
{
    writer->writeStartElement(QLatin1String(Record::kElement));
    Record::fields(record, FieldWriter(writer));
    writer->writeEndElement();
}

} // namespace xmpp::iq::xml
