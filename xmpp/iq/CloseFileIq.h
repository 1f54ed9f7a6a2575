#pragma once

#include "xmpp/iq/FileIdIq.h"

namespace xmpp::iq {

// "close-file": this hub closes a file; the answer repeats the element.
class CloseFileIq : public FileIdIq
{
public:
    CloseFileIq()
        : FileIdIq("close-file", Role::Request)
    {
    }

    static bool isCloseFileIq(const QDomElement& iq) { return isKind(iq, "close-file"); }
};

} // namespace xmpp::iq
