#include "network/rest/responses/CopyBoardResponse.h"

namespace Plovant {

CopyBoardResponse::CopyBoardResponse(QObject* parent)
    : RecordResponse(nullptr, &HubBoardInfo::parseFromJson, &CopyBoardResponse::boardCopied,
                     &CopyBoardResponse::errorCopyingBoard, parent)
{
}

} // namespace Plovant
