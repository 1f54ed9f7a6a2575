#pragma once

#include "xmpp/iq/FilePresentationIq.h"

namespace xmpp::iq {

// "accept-invite-to-file": the invited hub accepts the invitation to a file.
class AcceptInviteToFileIq : public FilePresentationIq
{
public:
    AcceptInviteToFileIq()
        : FilePresentationIq("accept-invite-to-file")
    {
    }

    static bool isAcceptInviteToFileIq(const QDomElement& iq) { return isKind(iq, "accept-invite-to-file"); }
};

} // namespace xmpp::iq
