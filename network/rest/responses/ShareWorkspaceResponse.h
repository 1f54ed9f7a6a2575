#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of sending a workspace by e-mail.
class ShareWorkspaceResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit ShareWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceShared(bool done);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

public slots:
    void onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

protected:
    // Plain warnings headed by the signature, and what the service said, left in the reply.
    void logFailure(QNetworkReply* reply) override;
};

} // namespace Plovant
