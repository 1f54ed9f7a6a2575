#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// POST "/sec/hub/workspaces": a new workspace.
class CreateWorkspaceRequest : public Request
{
public:
    CreateWorkspaceRequest(const QUrl& baseUrl, const QString& title, const QString& description, int width, int height);

    QByteArray body() const;

    QString title;
    QString description;
    int width = 0;
    int height = 0;
};

} // namespace Plovant
