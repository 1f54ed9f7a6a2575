#include "network/rest/responses/FileDownloadResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

FileDownloadResponse::FileDownloadResponse(const QString& localPath, QObject* parent)
    : FileWritingResponse(localPath, parent)
{
}

void FileDownloadResponse::treatResponseData(QNetworkReply* reply)
{
    switch (finishDownload(reply)) {
    case Outcome::Written:
        emit fileDownloaded(true);
        return;
    case Outcome::Failed:
        LOG_WARN << "Impossible to download file:" << reply->error() << reply->errorString();
        break;
    case Outcome::NotCreated:
        LOG_WARN << "Imposible to create file" << localPath();
        break;
    case Outcome::NotWritten:
        LOG_WARN << "Impossible to write" << localPath() << ":" << writeError();
        break;
    }
    emit fileDownloaded(false);
}

} // namespace Plovant
