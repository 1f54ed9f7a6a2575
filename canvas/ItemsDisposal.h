#pragma once

#include "canvas/models/CanvasItem.h"

#include <QList>

class ShapeDisposal;

// The shape models of a board's answer that nobody takes (one read for its records only, a
// creation's look-up, a read for the shapes given up, a load stopped half-way), handed to the
// process's ShapeDisposal, which deletes them a slice at a time between frames: twenty thousand of
// them deleted in one go hold the GUI thread for a tenth of a second. GUI thread.
class ItemsDisposal
{
public:
    // The one of the process (made on first use; its disposal has the application as its parent).
    static ItemsDisposal& instance();

    // The items' models (the items go with them) are deleted within a few turns of the event loop.
    void dispose(const CanvasItemsMap& items);
    void dispose(const QList<CanvasItem*>& items);

private:
    ShapeDisposal& _disposal();
};
