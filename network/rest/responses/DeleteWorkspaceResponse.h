#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of a workspace deletion.
class DeleteWorkspaceResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit DeleteWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceDeleted(bool done);
};

} // namespace Plovant
