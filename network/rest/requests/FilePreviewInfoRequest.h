#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET ".../files/{uuid}/preview-info": how many page previews a file has and where.
class FilePreviewInfoRequest : public Request
{
public:
    FilePreviewInfoRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& fileUuid);

    QString workspaceUuid;
    QString fileUuid;
};

} // namespace Plovant
