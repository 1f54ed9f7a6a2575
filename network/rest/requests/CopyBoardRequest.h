#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../boards/copy": a copy of a board of the workspace.
class CopyBoardRequest : public Request
{
public:
    CopyBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& sourceBoardUuid, const QString& title, const QString& description);

    QByteArray body() const;

    QString workspaceUuid;
    QString sourceBoardUuid;
    QString title;
    QString description;
};

} // namespace Plovant
