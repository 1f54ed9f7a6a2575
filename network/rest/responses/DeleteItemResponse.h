#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of an item deletion.
class DeleteItemResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit DeleteItemResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void itemDeleted(bool done);
};

} // namespace Plovant
