#pragma once

#include "network/rest/responses/FileWritingResponse.h"

namespace Plovant {

// The download of a file into a local file, streamed to disk; the file is replaced only
// when the whole body is in.
class FileDownloadResponse : public FileWritingResponse
{
    Q_OBJECT

public:
    explicit FileDownloadResponse(const QString& localPath, QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void fileDownloaded(bool done);
};

} // namespace Plovant
