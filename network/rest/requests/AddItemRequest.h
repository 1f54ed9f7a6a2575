#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../boards/{board-uuid}/items": a new item; its shape JSON travels as one text value.
class AddItemRequest : public Request
{
public:
    AddItemRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid, const QString& content);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
    QString content;
};

} // namespace Plovant
