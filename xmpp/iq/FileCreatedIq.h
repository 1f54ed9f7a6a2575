#pragma once

#include "xmpp/iq/FileInfoEventIq.h"

namespace xmpp::iq {

// "file-created": a file was added to the workspace.
class FileCreatedIq : public FileInfoEventIq
{
public:
    FileCreatedIq()
        : FileInfoEventIq("file-created")
    {
    }

    static bool isFileCreatedIq(const QDomElement& iq) { return isKind(iq, "file-created"); }
};

} // namespace xmpp::iq
