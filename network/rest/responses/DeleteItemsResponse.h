#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of a deletion of many items.
class DeleteItemsResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit DeleteItemsResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void itemsDeleted(bool done);
};

} // namespace Plovant
