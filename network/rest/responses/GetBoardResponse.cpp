#include "network/rest/responses/GetBoardResponse.h"

namespace Plovant {

GetBoardResponse::GetBoardResponse(QObject* parent)
    : RecordResponse("Impossible to get Board:", &HubBoardInfo::parseFromJson, &GetBoardResponse::boardRetrieved,
                     &GetBoardResponse::errorRetrievingBoard, parent)
{
}

bool GetBoardResponse::readBody(const QByteArray& body)
{
    if (!m_textHandedOver)
        return RecordResponse::readBody(body);
    emit boardTextRetrieved(body);
    return true;
}

} // namespace Plovant
