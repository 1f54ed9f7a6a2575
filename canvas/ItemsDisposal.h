#pragma once

#include "canvas/models/CanvasItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ShapeModel;

// The shape models of a board's answer that nobody takes (one read for its records only, a
// creation's look-up, a read for the shapes given up, a load stopped half-way), deleted a slice at
// a time between frames: twenty thousand of them deleted in one go hold the GUI thread for a tenth
// of a second. GUI thread.
class ItemsDisposal : public QObject
{
    Q_OBJECT

public:
    // A slice stops deleting once it has taken this long.
    static constexpr int sliceBudgetMs = 4;

    // The one of the process (made on first use, with the application as its parent).
    static ItemsDisposal& instance();

    // The items' models (the items go with them) are deleted within a few turns of the event loop.
    void dispose(const CanvasItemsMap& items);
    void dispose(const QList<CanvasItem*>& items);

    // What is still to be deleted goes now.
    ~ItemsDisposal() override;

private:
    explicit ItemsDisposal(QObject* parent);
    void _deleteSlice();

    QList<QPointer<ShapeModel>> m_queue;
    QTimer m_timer;
};
