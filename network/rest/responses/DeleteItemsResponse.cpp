#include "network/rest/responses/DeleteItemsResponse.h"

namespace Plovant {

DeleteItemsResponse::DeleteItemsResponse(QObject* parent)
    : OutcomeResponse("Impossible to delete items:", &DeleteItemsResponse::itemsDeleted, parent)
{
}

} // namespace Plovant
