#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// DELETE ".../boards/{board-uuid}".
class DeleteBoardRequest : public Request
{
public:
    DeleteBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
