#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubBoardInfo.h"

namespace Plovant {

// The answer to a board read: the board with its items, or the status (600: not a board).
class GetBoardResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit GetBoardResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardRetrieved(HubBoardInfo canvasBoard);
    void errorRetrievingBoard(int httpCode);
};

} // namespace Plovant
