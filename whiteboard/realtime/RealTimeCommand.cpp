#include "whiteboard/realtime/RealTimeCommand.h"

bool RealTimeCommand::namesSelection(RealTimeAction action)
{
    switch (action) {
    case RealTimeAction::PositionMultiple:
    case RealTimeAction::EndPositionMultiple:
    case RealTimeAction::LockMultiple:
    case RealTimeAction::UnlockMultiple:
        return true;
    default:
        return false;
    }
}

bool RealTimeCommand::touchesExistingShapes(RealTimeAction action)
{
    const int code = int(action);
    return (code >= int(RealTimeAction::Position) && code <= int(RealTimeAction::EndTransformation))
           || (code >= int(RealTimeAction::Lock) && code <= int(RealTimeAction::Delete));
}

bool RealTimeCommand::operator==(const RealTimeCommand& other) const
{
    // Exact: QPointF and QSizeF compare fuzzily.
    return action == other.action && uuid == other.uuid && ids == other.ids && type == other.type
           && position.x() == other.position.x() && position.y() == other.position.y()
           && size.width() == other.size.width() && size.height() == other.size.height() && rotation == other.rotation
           && scale == other.scale
           && text == other.text && lineColor == other.lineColor && brushColor == other.brushColor
           && lineWidth == other.lineWidth && url == other.url && creationTs == other.creationTs
           && externalId == other.externalId && origin == other.origin && board == other.board;
}
