#pragma once

#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a board read: the board with its items, or the status (600: not a board).
class GetBoardResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit GetBoardResponse(QObject* parent = nullptr);

signals:
    void boardRetrieved(HubBoardInfo canvasBoard);
    void errorRetrievingBoard(int httpCode);
};

} // namespace Plovant
