#pragma once

#include "xmpp/iq/FileWindowIq.h"

namespace xmpp::iq {

// "opening-file": the sender opens its window of a file.
class OpeningFileIq : public FileWindowIq
{
public:
    OpeningFileIq()
        : FileWindowIq("opening-file")
    {
    }

    static bool isOpeningFileIq(const QDomElement& iq) { return isKind(iq, "opening-file"); }
};

} // namespace xmpp::iq
