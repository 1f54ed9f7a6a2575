#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of an update of many items.
class UpdateItemsResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit UpdateItemsResponse(QObject* parent = nullptr);

signals:
    void itemsUpdated(bool done);
};

} // namespace Plovant
