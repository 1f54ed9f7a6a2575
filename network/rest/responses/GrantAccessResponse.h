#pragma once

#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to granting a hub access to a workspace; the body is not read.
class GrantAccessResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit GrantAccessResponse(QObject* parent = nullptr);

signals:
    void boardUpdated();
    void errorUpdatingBoard(int httpCode);
};

} // namespace Plovant
