#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST ".../boards/{board-uuid}/undo": the service undoes the board's last change. Empty body.
class UndoRequest : public Request
{
public:
    UndoRequest(const QUrl& baseUrl, const QString& workspaceUuid, const QString& boardUuid);

    QByteArray body() const;

    QString workspaceUuid;
    QString boardUuid;
};

} // namespace Plovant
