#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT "/sec/hub/workspaces/{uuid}/save": the workspace is no draft any more. No content, empty body.
class SaveWorkspaceRequest : public Request
{
public:
    SaveWorkspaceRequest(const QUrl& baseUrl, const QString& uuid);

    QString uuid;
};

} // namespace Plovant
