#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT ".../boards/{board-uuid}/lock", empty body.
class LockBoardRequest : public Request
{
public:
    LockBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
