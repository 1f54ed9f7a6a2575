#pragma once

#include "xmpp/iq/FilePresentationIq.h"

namespace xmpp::iq {

// "cancel-invite-to-file": the inviting hub withdraws its invitation to a file.
class CancelInviteToFileIq : public FilePresentationIq
{
public:
    CancelInviteToFileIq()
        : FilePresentationIq("cancel-invite-to-file")
    {
    }

    static bool isCancelInviteToFileIq(const QDomElement& iq) { return isKind(iq, "cancel-invite-to-file"); }
};

} // namespace xmpp::iq
