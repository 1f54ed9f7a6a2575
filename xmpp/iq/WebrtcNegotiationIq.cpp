#include "xmpp/iq/WebrtcNegotiationIq.h"

namespace xmpp::iq {

namespace {

const char kNegotiationElement[] = "webrtc-negotiation";

// The body travels as text or CDATA; an element without either carries no negotiation.
bool hasText(const QDomElement& element)
{
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isText()) // CDATA sections are text nodes too
            return true;
    return false;
}

} // namespace

WebrtcNegotiationIq::WebrtcNegotiationIq()
    : KindIq(kNegotiationElement)
{
}

bool WebrtcNegotiationIq::isWebrtcNegotiationIq(const QDomElement& iq)
{
    return isKind(iq, kNegotiationElement, { "type", "peer-id" }) && hasText(kindElement(iq, kNegotiationElement));
}

} // namespace xmpp::iq
