#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST "/sec/hub/workspaces/copy": a copy of a workspace; the source travels in the body only.
class DuplicateWorkspaceRequest : public Request
{
public:
    DuplicateWorkspaceRequest(const QUrl& baseUrl, const QString& sourceUuid, const QString& title, const QString& description);

    QByteArray body() const;

    QString sourceUuid;
    QString title;
    QString description;
};

} // namespace Plovant
