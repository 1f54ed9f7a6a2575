#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The answer to a board deletion; the body is not read.
class DeleteBoardResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit DeleteBoardResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardDeleted();
    void errorDeletingBoard(int httpCode);
};

} // namespace Plovant
