#include "xmpp/iq/StanzaXml.h"

#include <QXmppUtils.h>

namespace xmpp::iq::xml {

QDomElement child(const QDomElement& parent, const QString& name)
{
    return parent.isNull() ? QDomElement() : parent.firstChildElement(name);
}

QDomElement kindElement(const QDomElement& iq, const QString& wrapperName, const QString& kindName)
{
    return child(child(iq, wrapperName), kindName);
}

bool isWrapper(const QDomElement& iq, const QString& wrapperName, const char* wrapperNamespace,
               std::initializer_list<const char*> requiredAttributes)
{
    const QDomElement wrapper = child(iq, wrapperName);
    return !wrapper.isNull() && wrapper.namespaceURI() == QLatin1String(wrapperNamespace)
        && hasAttributes(wrapper, requiredAttributes);
}

void writeWrapperStart(QXmlStreamWriter* writer, const QString& wrapperName, const char* wrapperNamespace,
                       const QDateTime& ts)
{
    writer->writeStartElement(wrapperName);
    writer->writeDefaultNamespace(QLatin1String(wrapperNamespace));
    writer->writeAttribute(QStringLiteral("ts"), QString::number(ts.toMSecsSinceEpoch()));
}

QDateTime toTimestamp(const QString& text)
{
    return QDateTime::fromMSecsSinceEpoch(toInt64(text), Qt::UTC);
}

bool hasAttributes(const QDomElement& element, std::initializer_list<const char*> names)
{
    if (element.isNull())
        return false;
    for (const char* name : names)
        if (!element.hasAttribute(QLatin1String(name)))
            return false;
    return true;
}

bool hasChildren(const QDomElement& element, std::initializer_list<const char*> names)
{
    if (element.isNull())
        return false;
    for (const char* name : names)
        if (element.firstChildElement(QLatin1String(name)).isNull())
            return false;
    return true;
}

int toInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

qint64 toInt64(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

bool toBool(const QString& text)
{
    return text == QLatin1String("true");
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void writeAttribute(QXmlStreamWriter* writer, const char* name, const QString& value)
{
    // The library's writer leaves out empty values.
    helperToXmlAddAttribute(writer, QLatin1String(name), value);
}

} // namespace xmpp::iq::xml
