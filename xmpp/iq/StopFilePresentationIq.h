#pragma once

#include "xmpp/iq/FilePresentationIq.h"

namespace xmpp::iq {

// "stop-file-presentation": the presenting hub ends the presentation.
class StopFilePresentationIq : public FilePresentationIq
{
public:
    StopFilePresentationIq()
        : FilePresentationIq("stop-file-presentation")
    {
    }

    static bool isStopFilePresentationIq(const QDomElement& iq) { return isKind(iq, "stop-file-presentation"); }
};

} // namespace xmpp::iq
