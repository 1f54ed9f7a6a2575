#pragma once

#include <QList>

class IShape;

// Tessellates many items at once on borrowed workers, as a board load needs: each item's drawing
// data is copied on the GUI thread, the painters work in parallel, and the GUI thread waits for
// them and then asks for a frame. The workers go back to the pool after their last task has run.
namespace ShapeSynchronizer {

// GUI thread. Items without a pending change are skipped. workers 0 means one per processor.
void synchronizeAll(const QList<IShape*>& items, int workers = 0);

} // namespace ShapeSynchronizer
