#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of leaving a workspace another hub shared.
class LeaveWorkspaceResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit LeaveWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceLeft(bool done);
};

} // namespace Plovant
