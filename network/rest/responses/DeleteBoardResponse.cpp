#include "network/rest/responses/DeleteBoardResponse.h"

namespace Plovant {

DeleteBoardResponse::DeleteBoardResponse(QObject* parent)
    : RecordResponse(nullptr, &DeleteBoardResponse::boardDeleted, &DeleteBoardResponse::errorDeletingBoard, parent)
{
}

} // namespace Plovant
