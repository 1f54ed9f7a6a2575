#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of sending a workspace by e-mail.
class ShareWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit ShareWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceShared(bool done);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

public slots:
    void onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
};

} // namespace Plovant
