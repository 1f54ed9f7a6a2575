#include "network/rest/responses/UpdateBoardResponse.h"

namespace Plovant {

UpdateBoardResponse::UpdateBoardResponse(QObject* parent)
    : RecordResponse(nullptr, &HubBoardInfo::parseFromJson, &UpdateBoardResponse::boardUpdated,
                     &UpdateBoardResponse::errorUpdatingBoard, parent)
{
}

} // namespace Plovant
