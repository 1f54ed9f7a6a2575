#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of saving a draft workspace.
class SaveWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit SaveWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceSaved(bool done);
};

} // namespace Plovant
