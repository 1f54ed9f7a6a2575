#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubBoardInfo.h"

namespace Plovant {

// The answer to a new board: the board record, or the status (412: the title is taken; 600: not a board).
class CreateBoardResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit CreateBoardResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardCreated(HubBoardInfo canvasBoard);
    void errorCreatingBoard(int httpCode);
};

} // namespace Plovant
