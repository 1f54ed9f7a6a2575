#pragma once

#include "xmpp/iq/FilePresentationIq.h"

namespace xmpp::iq {

// "reject-invite-to-file": the invited hub declines the invitation to a file.
class RejectInviteToFileIq : public FilePresentationIq
{
public:
    RejectInviteToFileIq()
        : FilePresentationIq("reject-invite-to-file")
    {
    }

    static bool isRejectInviteToFileIq(const QDomElement& iq) { return isKind(iq, "reject-invite-to-file"); }
};

} // namespace xmpp::iq
