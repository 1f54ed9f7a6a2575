#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT ".../boards/{board-uuid}/thumbnails", multipart: a new thumbnail image.
class UploadThumbnailRequest : public Request
{
public:
    UploadThumbnailRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QString& fileName);

    QString workspaceUuid;
    QString boardUuid;
    QString fileName;
};

} // namespace Plovant
