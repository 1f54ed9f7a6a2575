#include "network/rest/responses/LockResponse.h"

namespace Plovant {

LockResponse::LockResponse(QObject* parent)
    : OutcomeResponse(nullptr, &LockResponse::locked, parent, 204)
{
}

} // namespace Plovant
