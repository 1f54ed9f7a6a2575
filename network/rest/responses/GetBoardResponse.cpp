#include "network/rest/responses/GetBoardResponse.h"

namespace Plovant {

GetBoardResponse::GetBoardResponse(QObject* parent)
    : RecordResponse("Impossible to get Board:", &HubBoardInfo::parseFromJson, &GetBoardResponse::boardRetrieved,
                     &GetBoardResponse::errorRetrievingBoard, parent)
{
}

} // namespace Plovant
