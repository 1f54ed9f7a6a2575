#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../share", multipart: the service mails the file to a recipient.
class ShareWorkspaceRequest : public Request
{
public:
    ShareWorkspaceRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& fileName);

    QString workspaceUuid;
    QString fileName;
};

} // namespace Plovant
