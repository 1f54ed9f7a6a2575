#pragma once

#include "xmpp/iq/FilePresentationIq.h"

namespace xmpp::iq {

// "leave-file-presentation": the viewing hub leaves the presentation.
class LeaveFilePresentationIq : public FilePresentationIq
{
public:
    LeaveFilePresentationIq()
        : FilePresentationIq("leave-file-presentation")
    {
    }

    static bool isLeaveFilePresentationIq(const QDomElement& iq) { return isKind(iq, "leave-file-presentation"); }
};

} // namespace xmpp::iq
