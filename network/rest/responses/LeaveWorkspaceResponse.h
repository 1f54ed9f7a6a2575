#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of leaving a workspace another hub shared.
class LeaveWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit LeaveWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceLeft(bool done);
};

} // namespace Plovant
