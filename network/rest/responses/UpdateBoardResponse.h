#pragma once

#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a board rename or move: the board record, or the status (412: the title is taken).
class UpdateBoardResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit UpdateBoardResponse(QObject* parent = nullptr);

signals:
    void boardUpdated(HubBoardInfo canvasBoard);
    void errorUpdatingBoard(int httpCode);
};

} // namespace Plovant
