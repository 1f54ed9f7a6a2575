#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// DELETE ".../items/{item-uuid}". No content, no body.
class DeleteItemRequest : public Request
{
public:
    DeleteItemRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid);

    QString workspaceUuid;
    QString boardUuid;
    QString itemUuid;
};

} // namespace Plovant
