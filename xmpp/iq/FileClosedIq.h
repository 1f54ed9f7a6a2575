#pragma once

#include "xmpp/iq/FileHubEventIq.h"

namespace xmpp::iq {

// "file-closed": a hub closed a file.
class FileClosedIq : public FileHubEventIq
{
public:
    FileClosedIq()
        : FileHubEventIq("file-closed")
    {
    }

    static bool isFileClosedIq(const QDomElement& iq) { return isKind(iq, "file-closed"); }
};

} // namespace xmpp::iq
