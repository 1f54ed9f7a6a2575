#pragma once

#include "network/rest/responses/FileWritingResponse.h"

namespace Plovant {

// The download of a board's thumbnail into a local file.
class ThumbnailDownloadResponse : public FileWritingResponse
{
    Q_OBJECT

public:
    explicit ThumbnailDownloadResponse(const QString& localPath, QObject* parent = nullptr);

signals:
    void thumbnailDownloaded(bool done);
};

} // namespace Plovant
