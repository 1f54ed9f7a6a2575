#include "network/rest/responses/UpdateItemsResponse.h"

namespace Plovant {

UpdateItemsResponse::UpdateItemsResponse(QObject* parent)
    : OutcomeResponse("", &UpdateItemsResponse::itemsUpdated, parent)
{
}

} // namespace Plovant
