#pragma once

#include "network/rest/Request.h"

#include <QStringList>

namespace Plovant {

// PUT ".../items/bulk": new contents of many items, contents[i] for itemUuids[i]. Lists of
// different lengths are refused: no item is paired with another one's content.
class UpdateItemsRequest : public Request
{
public:
    UpdateItemsRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QStringList& itemUuids, const QStringList& contents);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
    QStringList itemUuids;
    QStringList contents;
};

} // namespace Plovant
