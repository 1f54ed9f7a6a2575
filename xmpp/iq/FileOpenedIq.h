#pragma once

#include "xmpp/iq/FileHubEventIq.h"

namespace xmpp::iq {

// "file-opened": a hub opened a file.
class FileOpenedIq : public FileHubEventIq
{
public:
    FileOpenedIq()
        : FileHubEventIq("file-opened")
    {
    }

    static bool isFileOpenedIq(const QDomElement& iq) { return isKind(iq, "file-opened"); }
};

} // namespace xmpp::iq
