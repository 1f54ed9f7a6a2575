#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET ".../boards/{board-uuid}/thumbnails": the board's thumbnail image.
class DownloadThumbnailRequest : public Request
{
public:
    DownloadThumbnailRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
