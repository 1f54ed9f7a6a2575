#pragma once

#include "xmpp/iq/FileInfoEventIq.h"

namespace xmpp::iq {

// "file-replaced": a file of the workspace was replaced.
class FileReplacedIq : public FileInfoEventIq
{
public:
    FileReplacedIq()
        : FileInfoEventIq("file-replaced")
    {
    }

    static bool isFileReplacedIq(const QDomElement& iq) { return isKind(iq, "file-replaced"); }
};

} // namespace xmpp::iq
