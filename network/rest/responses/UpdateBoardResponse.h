#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubBoardInfo.h"

namespace Plovant {

// The answer to a board rename or move: the board record, or the status (412: the title is taken).
class UpdateBoardResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit UpdateBoardResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardUpdated(HubBoardInfo canvasBoard);
    void errorUpdatingBoard(int httpCode);
};

} // namespace Plovant
