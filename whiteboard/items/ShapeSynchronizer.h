#pragma once

#include <QList>

#include <functional>

class IShape;
class QObject;

// Tessellates many items at once on borrowed workers, as a board load needs: each item's drawing
// data is copied on the GUI thread, the painters work in parallel, and the GUI thread waits for
// them and then asks for a frame. The workers go back to the pool after their last task has run.
namespace ShapeSynchronizer {

// GUI thread. Items without a pending change are skipped. workers 0 means one per processor.
void synchronizeAll(const QList<IShape*>& items, int workers = 0);

// The same without waiting: the painters work while the GUI thread goes on. Once they all have,
// the items still there are asked for a frame and done runs on the GUI thread, unless context
// is gone by then (never before this returns).
void synchronizeAllLater(const QList<IShape*>& items, QObject* context, std::function<void()> done, int workers = 0);

} // namespace ShapeSynchronizer
