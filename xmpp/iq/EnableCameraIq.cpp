#include "xmpp/iq/EnableCameraIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

EnableCameraIq::EnableCameraIq()
    : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool EnableCameraIq::isEnableCameraIq(const QDomElement& iq)
{
    return isKind(iq, "enable-camera", { "enable" });
}

void EnableCameraIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "enable-camera");
    if (kind.isNull())
        return;
    m_enable = xml::toBool(kind.attribute(QStringLiteral("enable")));
}

void EnableCameraIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("enable-camera"));
    xml::writeAttribute(writer, "enable", xml::fromBool(m_enable));
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
