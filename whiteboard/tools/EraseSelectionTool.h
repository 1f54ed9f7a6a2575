#pragma once

#include "whiteboard/tools/MoveTool.h"

// Deletes every shape under a dragged rectangle: shapes the rectangle touches are highlighted
// while it moves and deleted together on release. Pictures, documents and shapes another hub
// holds are left alone.
class EraseSelectionTool : public MoveTool
{
    Q_OBJECT

public:
    using MoveTool::MoveTool;

    void releaseEvent(const QPointF& position, quint8 touchId) override;
    // The plain tool reset: a selection is not cleared first.
    void reset() override;

protected:
    bool bandExcludesMedia() const override { return true; }
};
