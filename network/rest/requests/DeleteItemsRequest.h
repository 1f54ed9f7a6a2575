#pragma once

#include "network/rest/Request.h"

#include <QStringList>

namespace Plovant {

// "DELETE" with a body on ".../items/bulk": the ids of the items to remove.
class DeleteItemsRequest : public Request
{
public:
    DeleteItemsRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QStringList& itemUuids);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
    QStringList itemUuids;
};

} // namespace Plovant
