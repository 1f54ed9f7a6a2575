#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of a file deletion.
class FileDeleteResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit FileDeleteResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void fileDeleted(bool done);
};

} // namespace Plovant
