/*
 * Copies models into plain values and later draws those values with QPainter. fromModels converts,
 * filters and sorts the shapes; paint fits the area into the target and calls one painting
 * function for each shape, with the origin at the top left corner of its unrotated box. Those
 * functions therefore work in board units relative to the shape, and may leave pen and brush
 * changed, because paint saves and restores the painter around each. The models are not needed
 * after fromModels, but picture files are opened only while painting, so they must still exist
 * then.
 */
#include "whiteboard/export/BoardSnapshot.h"

#include "whiteboard/items/SafeRichText.h"
#include "whiteboard/painters/ArrowPainter.h"
#include "whiteboard/painters/PenPainter.h"
#include "whiteboard/painters/StrokeGeometry.h"
#include "whiteboard/shapes/FixedShapeModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/TextModel.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// The margin of the text inside its box, as the editor shows it.
constexpr double textMargin = 18;

// Drawing the HTML must not load anything.
class ClosedDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Keeps out numbers that would spoil the united area or the painter's transform for the whole
// board. A width or height of zero passes, as a level line has no height.
bool placeable(const BoardSnapshot::Shape& shape)
{
    return ShapeJson::isCoordinate(shape.position) && std::isfinite(shape.size.width()) && std::isfinite(shape.size.height())
        && shape.size.width() >= 0 && shape.size.height() >= 0 && shape.size.width() <= ShapeJson::maxExtent
        && shape.size.height() <= ShapeJson::maxExtent && std::isfinite(shape.rotation);
}

QPen outlinePen(const BoardSnapshot::Shape& shape)
{
    // Width zero needs its own case: QPen treats it as a cosmetic pen and would still draw a line
    // one pixel wide.
    if (shape.lineWidth <= 0 || shape.lineColor.alpha() == 0)
        return Qt::NoPen;
    QPen pen(shape.lineColor, shape.lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void paintStroke(QPainter& painter, const BoardSnapshot::Shape& shape)
{
    if (shape.points.isEmpty())
        return;
    painter.setPen(outlinePen(shape));
    painter.setBrush(Qt::NoBrush);
    // A polyline needs two points to show anything. A single point, drawn with the round cap,
    // gives a dot as wide as the line.
    if (shape.points.size() == 1) {
        painter.drawPoint(shape.points.first());
        return;
    }
    // The curve the screen shows, with no more points than half a device pixel tells apart: a
    // board of long strokes stays a small PDF.
    const QTransform& device = painter.transform();
    // The square root of the determinant is the scale whatever the rotation. At scale 0.1 the
    // tolerance is 0.5 / 0.1 = 5 board units; at scale 4 it would be 0.125, so the floor of 0.25
    // applies. A scale of zero also gives 0.25 and avoids the division.
    const double deviceScale = std::sqrt(std::abs(device.determinant()));
    const double tolerance = std::max(0.25, deviceScale > 0 ? 0.5 / deviceScale : 0.25);
    const QVector<QPointF> line = Tessellation::simplified(PenPainter::centreLine(shape.points), tolerance);
    painter.drawPolyline(line.constData(), line.size());
}

void paintTwoPoint(QPainter& painter, const BoardSnapshot::Shape& shape)
{
    // The end points may lie in any order: from (50, 40) to (0, 0) the frame becomes 50 x 40 at
    // (0, 0). Lines and arrows use the points as they are, because an arrow's direction matters.
    const QRectF frame = QRectF(shape.startPoint, shape.endPoint).normalized();
    painter.setPen(outlinePen(shape));
    painter.setBrush(shape.brushColor.alpha() ? QBrush(shape.brushColor) : QBrush(Qt::NoBrush));
    switch (shape.type) {
    case MoxelTypes::Rectangle:
        painter.drawRect(frame);
        break;
    case MoxelTypes::Ellipse:
        painter.drawEllipse(frame);
        break;
    case MoxelTypes::Line:
        painter.drawLine(shape.startPoint, shape.endPoint);
        break;
    case MoxelTypes::Arrow: {
        painter.drawLine(shape.startPoint, shape.endPoint);
        QPointF first;
        QPointF second;
        // The head comes after the shaft, so its white fill covers the shaft's end; the shape's
        // own brush is not used for it. Without head corners the shaft stands alone.
        if (ArrowPainter::headCorners(shape.startPoint, shape.endPoint, shape.lineWidth, &first, &second)) {
            painter.setBrush(Qt::white);
            const QPointF head[] = { first, shape.endPoint, second };
            painter.drawPolygon(head, 3);
        }
        break;
    }
    default:
        break;
    }
}

void paintText(QPainter& painter, const BoardSnapshot::Shape& shape)
{
    const QRectF box(QPointF(0, 0), shape.size);
    if (shape.backgroundColor.alpha())
        painter.fillRect(box, shape.backgroundColor);
    ClosedDocument document;
    document.setHtml(shape.html);
    // A box 200 wide leaves 200 - 36 = 164 for the text. The floor of 1 matters for boxes narrower
    // than the margins, since QTextDocument takes a negative width as no wrapping at all. The
    // width must be set before the height is read below, as it decides the line breaks.
    document.setTextWidth(std::max(1.0, shape.size.width() - 2 * textMargin));
    painter.save();
    const QRectF clip(0, 0, std::max(0.0, shape.size.width() - 2 * textMargin), std::max(0.0, shape.size.height() - 2 * textMargin));
    // A note's text stands in the middle of the note, as its editor shows it.
    const double drop = shape.type == MoxelTypes::PostIt ? std::max(0.0, (clip.height() - document.size().height()) / 2) : 0;
    painter.translate(textMargin, textMargin + drop);
    // The clip is given in the document's coordinates, which have moved down by drop, so it is
    // moved up again by as much. With a drop of 50 it runs from -50 to 114, which lands on 18 to
    // 182 of the note.
    document.drawContents(&painter, clip.translated(0, -drop));
    painter.restore();
}

void paintPicture(QPainter& painter, const BoardSnapshot::Shape& shape)
{
    const QRectF box(QPointF(0, 0), shape.size);
    if (shape.file.isEmpty() || !ImageModel::acceptablePictureSize(shape.file).isValid())
        return;
    QImageReader reader(shape.file);
    // Read no larger than it is drawn on this device.
    const QRectF device = painter.transform().mapRect(box);
    const QSize natural = reader.size();
    const QSize wanted = natural.scaled(device.size().toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    // Only shrinking is left to the reader: a 4000 x 3000 picture drawn at 800 x 600 is decoded at
    // 800 x 600, while a smaller one is read as it is and enlarged by drawImage.
    if (wanted.width() < natural.width())
        reader.setScaledSize(wanted);
    const QImage image = reader.read();
    if (!image.isNull())
        painter.drawImage(box, image);
}

void paintDocument(QPainter& painter, const BoardSnapshot::Shape& shape)
{
    const QRectF box(QPointF(0, 0), shape.size);
    painter.setPen(QPen(QColor("#9a9a9a"), 2));
    painter.setBrush(QColor("#f2f2f2"));
    // A document is shown as a grey box with its file name; its content is not opened.
    painter.drawRect(box);
    painter.setPen(QColor("#404040"));
    painter.drawText(box.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, QFileInfo(shape.file).fileName());
}

} // namespace

BoardSnapshot BoardSnapshot::fromModels(const QList<const ShapeModel*>& models, const QRectF& area)
{
    BoardSnapshot snapshot;
    QRectF around;
    for (const ShapeModel* model : models) {
        if (!model)
            continue;
        Shape shape;
        shape.type = model->type();
        shape.position = model->position();
        shape.size = model->size();
        // A model's size, end points and line width hold its scale already: a pinch stores them
        // scaled and the canvas draws them with no further factor.
        shape.rotation = model->rotation();
        shape.depth = model->creationDate();
        shape.lineColor = model->lineColor();
        shape.brushColor = model->brushColor();
        shape.lineWidth = std::min(model->lineWidth(), ShapeJson::maxLineWidth);
        if (const auto* fixed = qobject_cast<const FixedShapeModel*>(model)) {
            shape.startPoint = fixed->startPoint();
            shape.endPoint = fixed->endPoint();
            // The end points need their own check, because placeable looks only at position, size
            // and rotation.
            if (!ShapeJson::isCoordinate(shape.startPoint) || !ShapeJson::isCoordinate(shape.endPoint))
                continue;
        } else if (const auto* pen = qobject_cast<const PenModel*>(model)) {
            // Pen points include the position and the translation, so both are taken off: with
            // position (100, 50) and translation (10, 0), the point (115, 60) becomes (5, 10). The
            // loop works on the snapshot's copy, and the model's points stay unchanged.
            const QPointF origin = pen->position() + pen->translation();
            shape.points = pen->points();
            for (QPointF& point : shape.points)
                point -= origin;
        } else if (const auto* text = qobject_cast<const TextModel*>(model)) {
            shape.html = SafeRichText::withoutResources(text->text());
            shape.backgroundColor = text->backgroundColor();
        } else if (const auto* picture = qobject_cast<const ImageModel*>(model)) {
            // A picture not loaded yet gets an empty file name: nothing is drawn for it, but its
            // box still counts towards the area.
            shape.file = picture->isLoaded() ? picture->picture() : QString();
        } else if (const auto* document = qobject_cast<const OfficeDocumentModel*>(model)) {
            shape.file = document->path().isEmpty() ? document->url() : document->path();
        }
        if (!placeable(shape))
            continue;
        around = around.united(QRectF(shape.position, shape.size));
        snapshot.m_shapes.append(shape);
    }
    // Older shapes come first and are painted under newer ones. The sort is stable, so shapes with
    // equal dates keep the order of models.
    std::stable_sort(snapshot.m_shapes.begin(), snapshot.m_shapes.end(),
                     [](const Shape& a, const Shape& b) { return a.depth < b.depth; });
    // With no shapes the margin alone gives a 40 x 40 area, so an empty board still yields a white
    // page.
    snapshot.m_area = area.isEmpty() ? around.adjusted(-20, -20, 20, 20) : area;
    return snapshot;
}

void BoardSnapshot::paint(QPainter& painter, const QRectF& target) const
{
    painter.save();
    painter.fillRect(target, Qt::white);
    // The ground is white by now, so an empty area gives a blank target; returning here also
    // avoids dividing by zero below.
    if (m_area.isEmpty() || target.isEmpty()) {
        painter.restore();
        return;
    }
    painter.setClipRect(target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The smaller ratio makes the whole area fit: 400 x 200 in a target of 800 x 600 gives min(2,
    // 3) = 2, so it fills 800 x 400 with 100 left above and below.
    const double s = std::min(target.width() / m_area.width(), target.height() / m_area.height());
    painter.translate(target.center());
    painter.scale(s, s);
    painter.translate(-m_area.center());
    for (const Shape& shape : m_shapes) {
        painter.save();
        // Rotation turns about the shape's centre, as on the canvas.
        const QPointF half(shape.size.width() / 2, shape.size.height() / 2);
        painter.translate(shape.position + half);
        painter.rotate(shape.rotation);
        painter.translate(-half);
        switch (shape.type) {
        case MoxelTypes::Pen:
        case MoxelTypes::Highlight:
            paintStroke(painter, shape);
            break;
        case MoxelTypes::Rectangle:
        case MoxelTypes::Ellipse:
        case MoxelTypes::Line:
        case MoxelTypes::Arrow:
            paintTwoPoint(painter, shape);
            break;
        case MoxelTypes::Text:
        case MoxelTypes::PostIt:
            paintText(painter, shape);
            break;
        case MoxelTypes::Image:
            paintPicture(painter, shape);
            break;
        case MoxelTypes::OfficeDocument:
            paintDocument(painter, shape);
            break;
        default:
            break;
        }
        painter.restore();
    }
    painter.restore();
}

QImage BoardSnapshot::render(const QSize& size) const
{
    // The pixels start uninitialised; the white fill in paint covers them all. The image is null
    // for an empty size or when its memory cannot be had, and is then returned as it is.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}
