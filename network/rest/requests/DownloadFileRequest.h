#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET ".../files/{uuid}/download": the file's content.
class DownloadFileRequest : public Request
{
public:
    DownloadFileRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& fileUuid);

    QString workspaceUuid;
    QString fileUuid;
};

} // namespace Plovant
