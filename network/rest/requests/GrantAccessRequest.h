#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT "/sec/hub/workspaces/{uuid}/grant-access": lets another hub use the workspace.
class GrantAccessRequest : public Request
{
public:
    GrantAccessRequest(const QUrl& baseUrl, const QString& uuid, const QString& hubId);

    QByteArray body() const;

    QString uuid;
    QString hubId;
};

} // namespace Plovant
