#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// DELETE ".../files/{uuid}".
class DeleteFileRequest : public Request
{
public:
    DeleteFileRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& fileUuid);

    QString workspaceUuid;
    QString fileUuid;
};

} // namespace Plovant
