#pragma once

#include "network/rest/responses/FileWritingResponse.h"

namespace Plovant {

// The download of a file into a local file.
class FileDownloadResponse : public FileWritingResponse
{
    Q_OBJECT

public:
    explicit FileDownloadResponse(const QString& localPath, QObject* parent = nullptr);

signals:
    void fileDownloaded(bool done);
};

} // namespace Plovant
