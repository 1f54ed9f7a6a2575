#pragma once

#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a board copy: the new board, or the status (412: the title is taken; 600: not a board).
class CopyBoardResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit CopyBoardResponse(QObject* parent = nullptr);

signals:
    void boardCopied(HubBoardInfo canvasBoard);
    void errorCopyingBoard(int httpCode);
};

} // namespace Plovant
