#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// PUT ".../items/{item-uuid}": the item's new shape JSON, as one text value.
class UpdateItemRequest : public Request
{
public:
    UpdateItemRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid, const QString& content);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
    QString itemUuid;
    QString content;
};

} // namespace Plovant
