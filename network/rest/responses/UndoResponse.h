#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of an undo the service carries out: done (204), nothing to undo (412), or failed.
class UndoResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit UndoResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void undoActionPerformed();
    void noUndoCommands();
    void undoError();
};

} // namespace Plovant
