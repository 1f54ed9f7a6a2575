#pragma once

#include "xmpp/iq/FileIdIq.h"

namespace xmpp::iq {

// "file-deleted": a file was removed from the workspace.
class FileDeletedIq : public FileIdIq
{
public:
    FileDeletedIq()
        : FileIdIq("file-deleted")
    {
    }

    static bool isFileDeletedIq(const QDomElement& iq) { return isKind(iq, "file-deleted"); }
};

} // namespace xmpp::iq
