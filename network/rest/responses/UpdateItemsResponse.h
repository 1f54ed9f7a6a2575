#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of an update of many items.
class UpdateItemsResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit UpdateItemsResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void itemsUpdated(bool done);
};

} // namespace Plovant
