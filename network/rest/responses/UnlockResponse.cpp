#include "network/rest/responses/UnlockResponse.h"

namespace Plovant {

UnlockResponse::UnlockResponse(QObject* parent)
    : OutcomeResponse(nullptr, &UnlockResponse::unlocked, parent, 204)
{
}

} // namespace Plovant
