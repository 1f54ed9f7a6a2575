#pragma once

#include "network/rest/responses/UndoRedoResponse.h"

namespace Plovant {

// The outcome of a redo the service carries out.
class RedoResponse : public UndoRedoResponse
{
    Q_OBJECT

public:
    explicit RedoResponse(QObject* parent = nullptr);

signals:
    void redoActionPerformed();
    void noRedoCommands();
    void redoError();
};

} // namespace Plovant
