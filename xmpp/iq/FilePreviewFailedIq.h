#pragma once

#include "xmpp/iq/FileIdIq.h"

namespace xmpp::iq {

// "file-preview-failed": no preview of a file could be made.
class FilePreviewFailedIq : public FileIdIq
{
public:
    FilePreviewFailedIq()
        : FileIdIq("file-preview-failed")
    {
    }

    static bool isFilePreviewFailedIq(const QDomElement& iq) { return isKind(iq, "file-preview-failed"); }
};

} // namespace xmpp::iq
