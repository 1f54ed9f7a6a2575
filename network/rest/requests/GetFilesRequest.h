#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET ".../files": the workspace's files.
class GetFilesRequest : public Request
{
public:
    GetFilesRequest(const QUrl& baseUrl, const QString& workspaceUuid);

    QString workspaceUuid;
};

} // namespace Plovant
