#pragma once

#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/export/BoardSnapshot.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/RectangleModel.h"

#include <QRectF>

#include <memory>

// The board the export tests write: a red rectangle and a blue ellipse on a 16:9 area.
namespace ExportBoard {

const QRectF area(0, 0, 1600, 900);
const QRectF redRect(100, 100, 600, 300);
const QRectF blueEllipse(1000, 500, 500, 350);

inline BoardSnapshot board()
{
    std::unique_ptr<RectangleModel> rect(MixedBoard::twoPoint<RectangleModel>(redRect.topLeft(), redRect.bottomRight(), Qt::red, 4, Qt::red));
    std::unique_ptr<EllipseModel> ellipse(
        MixedBoard::twoPoint<EllipseModel>(blueEllipse.topLeft(), blueEllipse.bottomRight(), Qt::blue, 4, Qt::blue));
    return BoardSnapshot::fromModels({ rect.get(), ellipse.get() }, area);
}

} // namespace ExportBoard
