#pragma once

#include "canvas/models/CanvasItem.h"

#include <QList>

// The shape models of a board's answer that nobody takes (one read for its records only, a
// creation's look-up, a read for the shapes given up, a load stopped half-way), handed to the
// process's ShapeDisposal, which deletes them a slice at a time between frames: twenty thousand of
// them deleted in one go hold the GUI thread for a tenth of a second. GUI thread.
namespace ItemsDisposal {

// The items' models (the items go with them) are deleted within a few turns of the event loop.
void dispose(const CanvasItemsMap& items);
void dispose(const QList<CanvasItem*>& items);

} // namespace ItemsDisposal
