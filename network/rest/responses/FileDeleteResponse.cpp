#include "network/rest/responses/FileDeleteResponse.h"

namespace Plovant {

FileDeleteResponse::FileDeleteResponse(QObject* parent)
    : OutcomeResponse("Impossible to Delete file:", &FileDeleteResponse::fileDeleted, parent)
{
}

} // namespace Plovant
