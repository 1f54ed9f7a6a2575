#pragma once

#include "MixedBoard.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/IShape.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// A canvas filling a shown window, its visible area the whole window, so that synthesised input
// at a window position reaches the canvas at the same position.
struct CanvasFixture
{
    explicit CanvasFixture(const QSize& size = QSize(1200, 800))
        : window(new QQuickWindow)
    {
        window->resize(size);
        canvas = new WhiteboardCanvas(window->contentItem());
        canvas->setSize(size);
        canvas->setVisibleAreaPos(QPointF(0, 0));
        canvas->setVisibleAreaSize(size);
        window->show();
    }
    ~CanvasFixture()
    {
        delete canvas;
        flushDeletions();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(window.get()); }

    // Runs the deletions that deleteLater scheduled.
    static void flushDeletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Adds the model as a finished shape from the service (nothing to store), visible, and
    // returns its item.
    IShape* add(ShapeModel* model, bool notify = false)
    {
        const QUuid id(model->id());
        canvas->addShapeFromModel(model, notify, true);
        return canvas->getShape(id);
    }

    // A horizontal pen stroke from (x0, y) to (x1, y).
    IShape* stroke(double x0, double x1, double y)
    {
        QVector<QPointF> points;
        for (double x = x0; x <= x1; x += 4)
            points.append(QPointF(x, y));
        return add(MixedBoard::stroke(points, Qt::black, 6));
    }

    template <typename Model>
    IShape* twoPoint(const QPointF& start, const QPointF& end, double rotation = 0)
    {
        auto* model = MixedBoard::twoPoint<Model>(start, end, Qt::blue, 4);
        model->setRotation(rotation);
        return add(model);
    }

    // The items on the canvas besides its board cache, the shapes the cache holds included.
    int looseItems() const
    {
        int count = canvas->layers()->storedLayer()->childItems().size();
        for (QQuickItem* child : canvas->childItems())
            if (child != canvas->layers()->cache())
                ++count;
        return count;
    }

    std::unique_ptr<QQuickWindow> window;
    WhiteboardCanvas* canvas = nullptr;
};

// The QUuids a multipleShapesRemoved report carries.
inline QList<QUuid> removedIds(const QList<QVariant>& arguments)
{
    return qvariant_cast<RemoveShapesResult>(arguments.at(0)).ids;
}

inline QUuid idOf(const IShape* shape)
{
    return QUuid(shape->id());
}
