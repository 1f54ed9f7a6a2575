#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of taking a board lock: only 204 counts.
class LockResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit LockResponse(QObject* parent = nullptr);

signals:
    void locked(bool done);
};

} // namespace Plovant
