#include "network/rest/responses/UndoResponse.h"

namespace Plovant {

UndoResponse::UndoResponse(QObject* parent)
    : UndoRedoResponse("Impossible to undo action: ", &UndoResponse::undoActionPerformed,
                       &UndoResponse::noUndoCommands, &UndoResponse::undoError, parent)
{
}

} // namespace Plovant
