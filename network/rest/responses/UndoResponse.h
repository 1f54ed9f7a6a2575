#pragma once

#include "network/rest/responses/UndoRedoResponse.h"

namespace Plovant {

// The outcome of an undo the service carries out.
class UndoResponse : public UndoRedoResponse
{
    Q_OBJECT

public:
    explicit UndoResponse(QObject* parent = nullptr);

signals:
    void undoActionPerformed();
    void noUndoCommands();
    void undoError();
};

} // namespace Plovant
