#pragma once

#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a new board: the board record, or the status (412: the title is taken; 600: not a board).
class CreateBoardResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit CreateBoardResponse(QObject* parent = nullptr);

signals:
    void boardCreated(HubBoardInfo canvasBoard);
    void errorCreatingBoard(int httpCode);
};

} // namespace Plovant
