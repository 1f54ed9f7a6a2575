#pragma once

#include "whiteboard/items/Shape.h"
#include "whiteboard/shapes/PenModel.h"

class WorkerExecutor;

// Base of the pen and highlighter strokes: the model it makes grows its frame while the stroke is
// drawn, and a stroke is valid once it has a point (or when it does not grow, as a loaded one).
class PenShapeItem : public Shape<PenModel>
{
    Q_OBJECT

public:
    explicit PenShapeItem(QQuickItem* parent = nullptr, PenModel* model = nullptr);
    // Drops the stroke's queued tasks, waits for the one running and gives the worker back.
    ~PenShapeItem() override;

    void createDefaultModel() override;
    bool isValid() const override;

    // Emits shapeEnded on the GUI thread and repaints.
    Q_INVOKABLE void emitShapeEnded();

    double hitMargin() const { return m_hitMargin; }

protected:
    // The worker this stroke's tasks run on, borrowed from the pool on first use.
    WorkerExecutor* worker();
    // Hands the worker over to the stroke's last task, which gives it back when it has run.
    WorkerExecutor* takeWorker();

    bool m_growFrame = true;

private:
    double m_hitMargin = 10.0;
    WorkerExecutor* m_worker = nullptr;
};
