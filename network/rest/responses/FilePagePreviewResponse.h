#pragma once

#include "network/rest/responses/FileWritingResponse.h"

namespace Plovant {

// The download of a page image into a local file.
class FilePagePreviewResponse : public FileWritingResponse
{
    Q_OBJECT

public:
    explicit FilePagePreviewResponse(const QString& localPath, QObject* parent = nullptr);

signals:
    void pagePreviewDownloaded(bool done);
};

} // namespace Plovant
