#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// DELETE "/sec/hub/workspaces/{uuid}".
class DeleteWorkspaceRequest : public Request
{
public:
    DeleteWorkspaceRequest(const QUrl& baseUrl, const QString& uuid);

    QString uuid;
};

} // namespace Plovant
