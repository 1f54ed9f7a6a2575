#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of a workspace deletion.
class DeleteWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit DeleteWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceDeleted(bool done);
};

} // namespace Plovant
