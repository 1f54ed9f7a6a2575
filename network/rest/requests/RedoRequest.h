#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../boards/{board-uuid}/redo": the service redoes the last undone change. Empty body.
class RedoRequest : public Request
{
public:
    RedoRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
