#include "network/rest/responses/CreateBoardResponse.h"

namespace Plovant {

CreateBoardResponse::CreateBoardResponse(QObject* parent)
    : RecordResponse(nullptr, &HubBoardInfo::parseFromJson, &CreateBoardResponse::boardCreated,
                     &CreateBoardResponse::errorCreatingBoard, parent)
{
}

} // namespace Plovant
