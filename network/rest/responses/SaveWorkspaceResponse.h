#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of saving a draft workspace.
class SaveWorkspaceResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit SaveWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceSaved(bool done);
};

} // namespace Plovant
