#pragma once

#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a board deletion; the body is not read.
class DeleteBoardResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit DeleteBoardResponse(QObject* parent = nullptr);

signals:
    void boardDeleted();
    void errorDeletingBoard(int httpCode);
};

} // namespace Plovant
