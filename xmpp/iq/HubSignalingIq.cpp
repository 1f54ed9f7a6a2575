#include "xmpp/iq/HubSignalingIq.h"

#include "xmpp/XMPPConstants.h"
#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

namespace {
const QString kSignalingWrapper = QStringLiteral("hub-signaling");
}

HubSignalingIq::HubSignalingIq(QXmppIq::Type type, const QDateTime& timestamp)
    : QXmppIq(type)
    , m_ts(timestamp)
{
}

bool HubSignalingIq::isHubSignalingIq(const QDomElement& iq)
{
    return xml::isWrapper(iq, kSignalingWrapper, kHubSignalingNamespace, { "ts", "from", "to" });
}

bool HubSignalingIq::parseWrapper(const QDomElement& iq)
{
    const QDomElement wrapper = xml::child(iq, kSignalingWrapper);
    if (wrapper.isNull())
        return false;
    m_ts = xml::toTimestamp(wrapper.attribute(QStringLiteral("ts")));
    m_fromHubId = wrapper.attribute(QStringLiteral("from"));
    m_toHubId = wrapper.attribute(QStringLiteral("to"));
    return true;
}

void HubSignalingIq::writeWrapperStart(QXmlStreamWriter* writer) const
{
    xml::writeWrapperStart(writer, kSignalingWrapper, kHubSignalingNamespace, m_ts);
    xml::writeAttribute(writer, "from", m_fromHubId);
    xml::writeAttribute(writer, "to", m_toHubId);
}

bool HubSignalingIq::isKind(const QDomElement& iq, const char* element, std::initializer_list<const char*> requiredAttributes)
{
    return isHubSignalingIq(iq) && xml::hasAttributes(kindElement(iq, element), requiredAttributes);
}

QDomElement HubSignalingIq::kindElement(const QDomElement& iq, const char* element)
{
    return xml::kindElement(iq, kSignalingWrapper, QLatin1String(element));
}

} // namespace xmpp::iq
