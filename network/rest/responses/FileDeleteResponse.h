#pragma once

#include "network/rest/responses/OutcomeResponse.h"

namespace Plovant {

// The outcome of a file deletion.
class FileDeleteResponse : public OutcomeResponse
{
    Q_OBJECT

public:
    explicit FileDeleteResponse(QObject* parent = nullptr);

signals:
    void fileDeleted(bool done);
};

} // namespace Plovant
