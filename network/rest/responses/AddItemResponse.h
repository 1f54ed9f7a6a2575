#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/BoardItemCreationResponse.h"

namespace Plovant {

// The answer to an added item: the id and time the service gave it.
class AddItemResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit AddItemResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void itemAdded(bool done, BoardItemCreationResponse uuid);
};

} // namespace Plovant
