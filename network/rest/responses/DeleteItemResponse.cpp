#include "network/rest/responses/DeleteItemResponse.h"

namespace Plovant {

DeleteItemResponse::DeleteItemResponse(QObject* parent)
    : OutcomeResponse("Impossible to delete item:", &DeleteItemResponse::itemDeleted, parent)
{
}

} // namespace Plovant
