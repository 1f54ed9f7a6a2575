#include "whiteboard/shapes/PenModel.h"

#include "app/Logging.h"
#include "whiteboard/shapes/PenFrameCreator.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QJsonArray>
#include <QMetaMethod>
#include <QMutexLocker>

namespace {

const QLatin1String pointsKey("points");
// Reading starts from a 1000 x 1000 frame centred on the first point.
constexpr double readFrame = 1000;

} // namespace

PenModel::PenModel(QObject* parent)
    : ShapeModel(parent)
    , m_frameCreator(new PenFrameCreator(this))
{
    setType(MoxelTypes::Pen);
}

QVector<QPointF> PenModel::points() const
{
    QMutexLocker lock(&m_mutex);
    return m_points;
}

void PenModel::setGrowFrame(bool grow)
{
    m_growFrame = grow;
}

void PenModel::finish()
{
    m_frameCreator->fitFrame();
}

void PenModel::translate(double dx, double dy)
{
    emit translated(dx, dy);
}

void PenModel::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_points.clear();
    }
    m_frameCreator->reset();
}

void PenModel::addPoint(const QPointF& point)
{
    m_frameCreator->addPoint(point, m_growFrame);
    {
        QMutexLocker lock(&m_mutex);
        m_points.append(point);
    }
    emit pointsChanged(point);
}

void PenModel::_addPoints(const QVector<QPointF>& stroke)
{
    // A growing frame moves with every point; only a fixed one takes the stroke's bounds at once.
    if (m_growFrame) {
        for (const QPointF& point : stroke)
            addPoint(point);
        return;
    }
    m_frameCreator->addPoints(stroke);
    {
        QMutexLocker lock(&m_mutex);
        m_points += stroke;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&PenModel::pointsChanged))) {
        for (const QPointF& point : stroke)
            emit pointsChanged(point);
    }
}

void PenModel::toJson(QJsonObject& json) const
{
    ShapeModel::toJson(json);
    const QVector<QPointF> stroke = points();
    QJsonArray array;
    for (const QPointF& point : stroke)
        array.append(ShapeJson::pointObject(point));
    json.insert(pointsKey, array);
}

bool PenModel::fromShapeData(const ShapeData& data)
{
    // The stroke is checked first: a refused item leaves the model as it was.
    if (data.pointCount > ShapeJson::maxPenPoints) {
        if (data.pointCountIsAtLeast)
            LOG_WARN << "Shape" << data.uuid << "refused, stroke of more than" << ShapeJson::maxPenPoints << "points";
        else
            LOG_WARN << "Shape" << data.uuid << "refused, stroke of" << data.pointCount << "points; at most"
                     << ShapeJson::maxPenPoints;
        return false;
    }
    const QVector<QPointF>& stroke = data.points;
    for (const QPointF& point : stroke) {
        if (!ShapeJson::isCoordinate(point)) {
            LOG_WARN << "Shape" << data.uuid << "refused, stroke point out of range:" << point;
            return false;
        }
    }
    if (!ShapeModel::fromShapeData(data))
        return false;

    clear();
    m_translation = QPointF();
    setSize(QSizeF(readFrame, readFrame));
    const QPointF stored = position();
    if (stroke.isEmpty())
        return true;
    setPosition(stroke.first() - QPointF(readFrame / 2, readFrame / 2));
    _addPoints(stroke);
    finish();
    m_translation = position() - stored;
    setPosition(stored);
    return true;
}

void PenModel::setScale(double factor, bool keepPosition)
{
    if (!_scaleShape(factor, keepPosition))
        return;
    QMutexLocker lock(&m_mutex);
    for (QPointF& point : m_points)
        point *= factor;
}
