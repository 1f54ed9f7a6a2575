#include "network/rest/responses/FilePagePreviewResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

FilePagePreviewResponse::FilePagePreviewResponse(const QString& localPath, QObject* parent)
    : FileWritingResponse(localPath, parent)
{
}

void FilePagePreviewResponse::treatResponseData(QNetworkReply* reply)
{
    switch (finishDownload(reply)) {
    case Outcome::Written:
        emit pagePreviewDownloaded(true);
        return;
    case Outcome::Failed:
        LOG_WARN << "Impossible to download page preview:" << reply->error() << reply->errorString();
        break;
    case Outcome::NotCreated:
        LOG_WARN << "Imposible to create file" << localPath();
        break;
    case Outcome::NotWritten:
        LOG_WARN << "Impossible to write" << localPath() << ":" << writeError();
        break;
    }
    emit pagePreviewDownloaded(false);
}

} // namespace Plovant
