#include "whiteboard/shapes/PenFrameCreator.h"

#include "whiteboard/shapes/PenModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double growStep = 500;
constexpr double penFrameMargin = 36;
constexpr double largest = std::numeric_limits<double>::max();

} // namespace

PenFrameCreator::PenFrameCreator(PenModel* model)
    : QObject(model)
    , m_model(model)
    , m_minimum(largest, largest)
    , m_maximum(-largest, -largest)
{
}

void PenFrameCreator::addPoint(const QPointF& point, bool grow)
{
    if (grow) {
        // Truncated in floating point: an unplaced frame holds the largest double.
        const QPointF position = m_model->position();
        const QSizeF size = m_model->size();
        const double left = std::trunc(position.x());
        const double top = std::trunc(position.y());
        const double right = std::trunc(left + size.width());
        const double bottom = std::trunc(top + size.height());
        if (point.x() < left || point.y() < top) {
            m_model->setSize(QSizeF(size.width() + growStep, size.height() + growStep));
            m_model->setPosition(QPointF(left - growStep, top - growStep));
            m_model->translate(growStep, growStep);
        } else if (point.x() > right || point.y() > bottom) {
            m_model->setSize(QSizeF(size.width() + growStep, size.height() + growStep));
        }
    }
    const double widen = penFrameMargin * m_model->scale();
    m_minimum = QPointF(std::min(m_minimum.x(), point.x() - widen), std::min(m_minimum.y(), point.y() - widen));
    m_maximum = QPointF(std::max(m_maximum.x(), point.x() + widen), std::max(m_maximum.y(), point.y() + widen));
}

void PenFrameCreator::addPoints(const QVector<QPointF>& points)
{
    const double widen = penFrameMargin * m_model->scale();
    double minX = m_minimum.x();
    double minY = m_minimum.y();
    double maxX = m_maximum.x();
    double maxY = m_maximum.y();
    for (const QPointF& point : points) {
        minX = std::min(minX, point.x() - widen);
        minY = std::min(minY, point.y() - widen);
        maxX = std::max(maxX, point.x() + widen);
        maxY = std::max(maxY, point.y() + widen);
    }
    m_minimum = QPointF(minX, minY);
    m_maximum = QPointF(maxX, maxY);
}

void PenFrameCreator::fitFrame()
{
    // Without a point the bounds are inverted; fitting them would give a negative, infinite size.
    if (m_minimum.x() > m_maximum.x() || m_minimum.y() > m_maximum.y())
        return;
    const QPointF before = m_model->position();
    m_model->setPosition(m_minimum);
    m_model->setSize(QSizeF(m_maximum.x() - m_minimum.x(), m_maximum.y() - m_minimum.y()));
    const QPointF offset = before - m_minimum;
    m_model->translate(offset.x(), offset.y());
}

void PenFrameCreator::reset()
{
    m_minimum = QPointF(largest, largest);
    m_maximum = QPointF(-largest, -largest);
}
