#include "network/rest/responses/ThumbnailDownloadResponse.h"

namespace Plovant {

ThumbnailDownloadResponse::ThumbnailDownloadResponse(const QString& localPath, QObject* parent)
    : FileWritingResponse(localPath, "Impossible to download thumbnail:", "Imposible to create thumbnail",
                          &ThumbnailDownloadResponse::thumbnailDownloaded, parent)
{
}

} // namespace Plovant
