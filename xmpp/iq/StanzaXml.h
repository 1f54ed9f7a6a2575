#pragma once

#include <QDateTime>
#include <QDomElement>
#include <QString>
#include <QXmlStreamWriter>

#include <initializer_list>

// Reading and writing helpers shared by every stanza class: one place for the value encodings
// of the wire format (decimal numbers that read as 0 when they do not parse, "true"/"false"
// flags, attributes left out when empty).
namespace xmpp::iq::xml {

// The first child element with that tag name; null when there is none.
QDomElement child(const QDomElement& parent, const QString& name);

// The kind's element: the first child named kindName of the first child named wrapperName of
// the "iq". Null when either is missing.
QDomElement kindElement(const QDomElement& iq, const QString& wrapperName, const QString& kindName);

// The wrapper of a family: the first child of the "iq" with the wrapper's name, in the family's
// namespace and with every attribute of the list.
bool isWrapper(const QDomElement& iq, const QString& wrapperName, const char* wrapperNamespace,
               std::initializer_list<const char*> requiredAttributes);
// Opens the wrapper element with its namespace and "ts"; the family adds its own attributes.
void writeWrapperStart(QXmlStreamWriter* writer, const QString& wrapperName, const char* wrapperNamespace,
                       const QDateTime& ts);
// "ts": milliseconds since the epoch, in UTC; 1970-01-01 when the text is not a number.
QDateTime toTimestamp(const QString& text);

// True when the element has every attribute of the list (present; the value may be empty).
bool hasAttributes(const QDomElement& element, std::initializer_list<const char*> names);
// True when the element has a child element of every name of the list.
bool hasChildren(const QDomElement& element, std::initializer_list<const char*> names);

int toInt(const QString& text);
qint64 toInt64(const QString& text);
// Exactly "true" is true; everything else, a missing value included, is false.
bool toBool(const QString& text);
QString fromBool(bool value);

// Writes the attribute unless its value is empty.
void writeAttribute(QXmlStreamWriter* writer, const char* name, const QString& value);

} // namespace xmpp::iq::xml
