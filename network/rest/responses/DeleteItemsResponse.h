#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of a deletion of many items.
class DeleteItemsResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit DeleteItemsResponse(QObject* parent = nullptr);

signals:
    void itemsDeleted(bool done);
};

} // namespace Plovant
