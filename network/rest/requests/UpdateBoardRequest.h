#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT ".../boards/{board-uuid}": a new title and place among the workspace's boards.
class UpdateBoardRequest : public Request
{
public:
    UpdateBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QString& title, int pageOrder);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
    QString title;
    int pageOrder = 0;
};

} // namespace Plovant
