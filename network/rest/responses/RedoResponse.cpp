#include "network/rest/responses/RedoResponse.h"

namespace Plovant {

RedoResponse::RedoResponse(QObject* parent)
    : UndoRedoResponse("Impossible to redo action: ", &RedoResponse::redoActionPerformed,
                       &RedoResponse::noRedoCommands, &RedoResponse::redoError, parent)
{
}

} // namespace Plovant
