#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET ".../boards/{board-uuid}": one board with its items.
class GetBoardRequest : public Request
{
public:
    GetBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
