#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickItem;

// Shapes that left the board all at once (a board switch), deleted a slice at a time between
// frames: deleting a board of a thousand shapes in one go (their nodes, models and whatever QML
// hangs on them) would hold up the GUI thread for most of a second. A shape handed over leaves
// the scene at once; other objects (the models of a board's answer nobody took) are only deleted
// in turn. What is left when this goes is deleted then. GUI thread.
class ShapeDisposal : public QObject
{
    Q_OBJECT

public:
    // A slice stops deleting once it has taken this long, or its share of the turn (TurnBudget).
    static constexpr int sliceBudgetMs = 4;

    explicit ShapeDisposal(QObject* parent = nullptr);
    ~ShapeDisposal() override;

    // The item is hidden and out of the scene now, deleted within a few turns of the event loop.
    // It must be disconnected from everything that would still use it.
    void dispose(QQuickItem* item);
    // The object, owned by nobody else, is deleted within a few turns of the event loop.
    void dispose(QObject* object);
    int pendingCount() const { return m_queue.size(); }

private:
    void _deleteSlice();

    QList<QPointer<QObject>> m_queue;
    QTimer m_timer;
};
