#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../boards": a new board of the workspace.
class CreateBoardRequest : public Request
{
public:
    CreateBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& title, const QString& description);

    QByteArray body() const;

    QString workspaceUuid;
    QString title;
    QString description;
};

} // namespace Plovant
