#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of an item deletion.
class DeleteItemResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit DeleteItemResponse(QObject* parent = nullptr);

signals:
    void itemDeleted(bool done);
};

} // namespace Plovant
