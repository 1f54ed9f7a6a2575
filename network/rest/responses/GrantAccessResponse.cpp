#include "network/rest/responses/GrantAccessResponse.h"

namespace Plovant {

GrantAccessResponse::GrantAccessResponse(QObject* parent)
    : RecordResponse("Impossible to update board:", &GrantAccessResponse::boardUpdated,
                     &GrantAccessResponse::errorUpdatingBoard, parent)
{
}

} // namespace Plovant
