#include "network/rest/responses/FileDownloadResponse.h"

namespace Plovant {

FileDownloadResponse::FileDownloadResponse(const QString& localPath, QObject* parent)
    : FileWritingResponse(localPath, "Impossible to download file:", "Imposible to create file",
                          &FileDownloadResponse::fileDownloaded, parent)
{
}

} // namespace Plovant
