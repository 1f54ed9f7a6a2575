#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT "/sec/hub/workspaces/{uuid}": a new title and description.
class UpdateWorkspaceRequest : public Request
{
public:
    UpdateWorkspaceRequest(const QUrl& baseUrl, const QString& uuid, const QString& title, const QString& description);

    QByteArray body() const;

    QString uuid;
    QString title;
    QString description;
};

} // namespace Plovant
