#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of releasing a board lock: only 204 counts.
class UnlockResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit UnlockResponse(QObject* parent = nullptr);

signals:
    void unlocked(bool done);
};

} // namespace Plovant
