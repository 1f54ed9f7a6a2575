#include "xmpp/iq/HubSignalingIq.h"

#include "xmpp/XMPPConstants.h"
#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

namespace {
const QString kWrapper = QStringLiteral("hub-signaling");
}

HubSignalingIq::HubSignalingIq(QXmppIq::Type type, const QDateTime& timestamp)
    : QXmppIq(type)
    , m_ts(timestamp)
{
}

bool HubSignalingIq::isHubSignalingIq(const QDomElement& iq)
{
    const QDomElement wrapper = xml::child(iq, kWrapper);
    return !wrapper.isNull() && wrapper.namespaceURI() == QLatin1String(kHubSignalingNamespace)
        && xml::hasAttributes(wrapper, { "ts", "from", "to" });
}

bool HubSignalingIq::parseWrapper(const QDomElement& iq)
{
    const QDomElement wrapper = xml::child(iq, kWrapper);
    if (wrapper.isNull())
        return false;
    m_ts = QDateTime::fromMSecsSinceEpoch(xml::toInt64(wrapper.attribute(QStringLiteral("ts"))), Qt::UTC);
    m_fromHubId = wrapper.attribute(QStringLiteral("from"));
    m_toHubId = wrapper.attribute(QStringLiteral("to"));
    return true;
}

void HubSignalingIq::writeWrapperStart(QXmlStreamWriter* writer) const
{
    writer->writeStartElement(kWrapper);
    writer->writeDefaultNamespace(QLatin1String(kHubSignalingNamespace));
    writer->writeAttribute(QStringLiteral("ts"), QString::number(m_ts.toMSecsSinceEpoch()));
    xml::writeAttribute(writer, "from", m_fromHubId);
    xml::writeAttribute(writer, "to", m_toHubId);
}

bool HubSignalingIq::isKind(const QDomElement& iq, const char* element, std::initializer_list<const char*> requiredAttributes)
{
    return isHubSignalingIq(iq) && xml::hasAttributes(kindElement(iq, element), requiredAttributes);
}

QDomElement HubSignalingIq::kindElement(const QDomElement& iq, const char* element)
{
    return xml::kindElement(iq, kWrapper, QLatin1String(element));
}

} // namespace xmpp::iq
