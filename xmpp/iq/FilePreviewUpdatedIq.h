#pragma once

#include "xmpp/iq/FileIdIq.h"

namespace xmpp::iq {

// "file-preview-updated": the preview pages of a file are ready.
class FilePreviewUpdatedIq : public FileIdIq
{
public:
    FilePreviewUpdatedIq()
        : FileIdIq("file-preview-updated")
    {
    }

    static bool isFilePreviewUpdatedIq(const QDomElement& iq) { return isKind(iq, "file-preview-updated"); }
};

} // namespace xmpp::iq
