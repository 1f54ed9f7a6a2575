#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT ".../boards/{board-uuid}/unlock", empty body.
class UnlockBoardRequest : public Request
{
public:
    UnlockBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
