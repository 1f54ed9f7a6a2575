#pragma once

#include "network/rest/responses/FileWritingResponse.h"

namespace Plovant {

// The download of a board's thumbnail into a local file, streamed to disk; the file is replaced only
// when the whole body is in.
class ThumbnailDownloadResponse : public FileWritingResponse
{
    Q_OBJECT

public:
    explicit ThumbnailDownloadResponse(const QString& localPath, QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void thumbnailDownloaded(bool done);
};

} // namespace Plovant
