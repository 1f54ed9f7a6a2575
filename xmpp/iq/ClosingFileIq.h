#pragma once

#include "xmpp/iq/FileWindowIq.h"

namespace xmpp::iq {

// "closing-file": the sender closes its window of a file.
class ClosingFileIq : public FileWindowIq
{
public:
    ClosingFileIq()
        : FileWindowIq("closing-file")
    {
    }

    static bool isClosingFileIq(const QDomElement& iq) { return isKind(iq, "closing-file"); }
};

} // namespace xmpp::iq
