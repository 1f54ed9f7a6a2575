#include "network/rest/responses/ThumbnailDownloadResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

ThumbnailDownloadResponse::ThumbnailDownloadResponse(const QString& localPath, QObject* parent)
    : FileWritingResponse(localPath, parent)
{
}

void ThumbnailDownloadResponse::treatResponseData(QNetworkReply* reply)
{
    switch (finishDownload(reply)) {
    case Outcome::Written:
        emit thumbnailDownloaded(true);
        return;
    case Outcome::Failed:
        LOG_WARN << "Impossible to download thumbnail:" << reply->error() << reply->errorString();
        break;
    case Outcome::NotCreated:
        LOG_WARN << "Imposible to create thumbnail" << localPath();
        break;
    case Outcome::NotWritten:
        LOG_WARN << "Impossible to write" << localPath() << ":" << writeError();
        break;
    }
    emit thumbnailDownloaded(false);
}

} // namespace Plovant
