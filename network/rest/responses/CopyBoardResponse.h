#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubBoardInfo.h"

namespace Plovant {

// The answer to a board copy: the new board, or the status (412: the title is taken; 600: not a board).
class CopyBoardResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit CopyBoardResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardCopied(HubBoardInfo canvasBoard);
    void errorCopyingBoard(int httpCode);
};

} // namespace Plovant
