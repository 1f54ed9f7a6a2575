#pragma once

#include "network/NetworkAPIResponse.h"

namespace Plovant {

// The outcome of an redo the service carries out: done (204), nothing to redo (412), or failed.
class RedoResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit RedoResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void redoActionPerformed();
    void noRedoCommands();
    void redoError();
};

} // namespace Plovant
