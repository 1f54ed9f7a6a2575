#include "network/rest/responses/FilePagePreviewResponse.h"

namespace Plovant {

FilePagePreviewResponse::FilePagePreviewResponse(const QString& localPath, QObject* parent)
    : FileWritingResponse(localPath, "Impossible to download page preview:", "Imposible to create file",
                          &FilePagePreviewResponse::pagePreviewDownloaded, parent)
{
}

} // namespace Plovant
