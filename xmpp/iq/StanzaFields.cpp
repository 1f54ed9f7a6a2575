#include "xmpp/iq/StanzaFields.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq::xml {

void FieldReader::operator()(const char* name, QString& value) const
{
    value = m_element.attribute(QLatin1String(name));
}

void FieldReader::operator()(const char* name, int& value) const
{
    value = toInt(m_element.attribute(QLatin1String(name)));
}

void FieldReader::operator()(const char* name, qint64& value) const
{
    value = toInt64(m_element.attribute(QLatin1String(name)));
}

void FieldReader::operator()(const char* name, bool& value) const
{
    value = toBool(m_element.attribute(QLatin1String(name)));
}

void FieldReader::operator()(HubInfo& hub) const
{
    hub.parse(child(QStringLiteral("hub-info")));
}

void FieldReader::operator()(QList<HubInfo>& presence) const
{
    presence = HubInfo::parseList(child(QStringLiteral("presence")));
}

void FieldReader::operator()(QList<BoardOrder>& boards) const
{
    boards = BoardOrder::parseList(child(QStringLiteral("boards")));
}

void FieldReader::ifPresent(const char* name, int& value) const
{
    if (m_element.hasAttribute(QLatin1String(name)))
        (*this)(name, value);
}

void FieldReader::text(QString& value) const
{
    value = m_element.text();
}

void FieldReader::texts(const char* list, const char* entry, QStringList& values) const
{
    const QString name = QLatin1String(entry);
    for (QDomElement element = xml::child(child(QLatin1String(list)), name); !element.isNull();
         element = element.nextSiblingElement(name))
        values.append(element.text());
}

QDomElement FieldReader::child(const QString& name) const
{
    return xml::child(m_element, name);
}

void FieldWriter::operator()(const char* name, const QString& value) const
{
    writeAttribute(m_writer, name, value);
}

void FieldWriter::operator()(const char* name, int value) const
{
    writeAttribute(m_writer, name, QString::number(value));
}

void FieldWriter::operator()(const char* name, qint64 value) const
{
    writeAttribute(m_writer, name, QString::number(value));
}

void FieldWriter::operator()(const char* name, bool value) const
{
    writeAttribute(m_writer, name, fromBool(value));
}

void FieldWriter::operator()(const HubInfo& hub) const
{
    hub.toXml(m_writer);
}

void FieldWriter::operator()(const QList<HubInfo>& presence) const
{
    HubInfo::listToXml(m_writer, presence);
}

void FieldWriter::text(const QString& value) const
{
    m_writer->writeCDATA(value);
}

void FieldWriter::texts(const char* list, const char* entry, const QStringList& values) const
{
    m_writer->writeStartElement(QLatin1String(list));
    for (const QString& value : values)
        m_writer->writeTextElement(QLatin1String(entry), value);
    m_writer->writeEndElement();
}

} // namespace xmpp::iq::xml
