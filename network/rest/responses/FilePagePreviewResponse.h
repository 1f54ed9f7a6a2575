#pragma once

#include "network/rest/responses/FileWritingResponse.h"

namespace Plovant {

// The download of a page image into a local file, streamed to disk; the file is replaced only
// when the whole body is in.
class FilePagePreviewResponse : public FileWritingResponse
{
    Q_OBJECT

public:
    explicit FilePagePreviewResponse(const QString& localPath, QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void pagePreviewDownloaded(bool done);
};

} // namespace Plovant
