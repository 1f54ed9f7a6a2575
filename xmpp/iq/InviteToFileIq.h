#pragma once

#include "xmpp/iq/FilePresentationIq.h"

namespace xmpp::iq {

// "invite-to-file": the presenting hub invites the addressee to view a file.
class InviteToFileIq : public FilePresentationIq
{
public:
    InviteToFileIq()
        : FilePresentationIq("invite-to-file")
    {
    }

    static bool isInviteToFileIq(const QDomElement& iq) { return isKind(iq, "invite-to-file"); }
};

} // namespace xmpp::iq
