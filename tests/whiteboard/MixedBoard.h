#pragma once

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ArrowModel.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/TextModel.h"

#include <QList>
#include <QRandomGenerator>
#include <QRectF>

#include <algorithm>
#include <cmath>

// Models of the shapes the render tests and benchmarks draw, placed with their model API as a
// board load leaves them.
namespace MixedBoard {

// A finished pen stroke through the points (canvas coordinates).
inline PenModel* stroke(const QVector<QPointF>& points, const QColor& color, int width, int type = MoxelTypes::Pen)
{
    auto* model = new PenModel;
    model->setType(type);
    model->setLineColor(color);
    model->setLineWidth(width);
    for (const QPointF& p : points)
        model->addPoint(p);
    model->finish();
    model->setCurrentState(MoxelTypes::Drawed);
    return model;
}

// A two-point shape from start to end (canvas coordinates), framed as the drawing tool frames it.
template <typename Model>
Model* twoPoint(const QPointF& start, const QPointF& end, const QColor& line, int width, const QColor& brush = Qt::transparent)
{
    auto* model = new Model;
    model->setLineColor(line);
    model->setLineWidth(width);
    model->setBrushColor(brush);
    model->addPoint(start);
    model->addPoint(end);
    model->setCurrentState(MoxelTypes::Drawed);
    return model;
}

template <typename Model>
Model* textBox(const QRectF& frame, const QString& html)
{
    auto* model = new Model;
    model->setPosition(frame.topLeft());
    model->setSize(frame.size());
    model->setText(html);
    model->setCurrentState(MoxelTypes::Drawed);
    return model;
}

// The board of the benchmarks: 60% pen strokes of 200 to 500 points (a random walk like
// handwriting; widths 2-6 for most, 6-14 for some, translucent 16-30 highlighters for a tenth),
// the rest rectangles, ellipses, lines, arrows, text boxes and post-it notes; a fifth turned by up
// to 30 degrees, half of the rectangles and ellipses filled translucent. The same seed gives the
// same board.
inline QList<ShapeModel*> models(int count, const QSizeF& area = QSizeF(3840, 2160), quint32 seed = 42)
{
    QRandomGenerator random(seed);
    const auto uniform = [&](double low, double high) { return low + random.generateDouble() * (high - low); };
    const auto colour = [&](int alpha) { return QColor::fromHsv(random.bounded(360), 160 + random.bounded(90), 90 + random.bounded(130), alpha); };
    QList<ShapeModel*> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QPointF at(uniform(0, area.width()), uniform(0, area.height()));
        const int kind = random.bounded(100);
        ShapeModel* model = nullptr;
        if (kind < 60) {
            const int points = random.bounded(200, 501);
            QVector<QPointF> walk;
            walk.reserve(points);
            QPointF p = at;
            double heading = uniform(0, 6.283);
            for (int k = 0; k < points; ++k) {
                heading += uniform(-0.45, 0.45);
                p += QPointF(std::cos(heading), std::sin(heading)) * uniform(1.5, 4.5);
                walk.append(p);
            }
            const int style = random.bounded(10);
            if (style < 6)
                model = stroke(walk, colour(255), random.bounded(2, 7));
            else if (style < 9)
                model = stroke(walk, colour(255), random.bounded(6, 15));
            else
                model = stroke(walk, QColor(255, 230, 0, 110), random.bounded(16, 31), MoxelTypes::Highlight);
        } else {
            const QPointF end = at + QPointF(uniform(-600, 600), uniform(-400, 400));
            const bool translucent = random.bounded(2) == 0;
            const QColor fill = translucent ? colour(90) : QColor(Qt::transparent);
            if (kind < 68)
                model = twoPoint<RectangleModel>(at, end, colour(255), random.bounded(2, 9), fill);
            else if (kind < 76)
                model = twoPoint<EllipseModel>(at, end, colour(255), random.bounded(2, 9), fill);
            else if (kind < 84)
                model = twoPoint<LineModel>(at, end, colour(random.bounded(3) == 0 ? 140 : 255), random.bounded(2, 12));
            else if (kind < 92)
                model = twoPoint<ArrowModel>(at, end, colour(255), random.bounded(2, 9));
            else if (kind < 96)
                model = textBox<TextModel>(QRectF(at, QSizeF(360, 140)),
                                           QStringLiteral("<p><b>Item %1</b></p><p>Notes from the meeting</p>").arg(i));
            else
                model = textBox<PostItModel>(QRectF(at, QSizeF(260, 260)), QStringLiteral("<p>To do %1</p>").arg(i));
        }
        if (random.bounded(5) == 0)
            model->setRotation(uniform(-30, 30));
        model->setCreationDate(double(i + 1));
        result.append(model);
    }
    return result;
}

// Items for the models, children of parent; the items own the models.
inline QList<IShape*> items(const QList<ShapeModel*>& models, QQuickItem* parent)
{
    QList<IShape*> result;
    result.reserve(models.size());
    for (ShapeModel* model : models) {
        if (IShape* item = ShapeFactory::getInstance().createItem(model, parent))
            result.append(item);
    }
    return result;
}

} // namespace MixedBoard
