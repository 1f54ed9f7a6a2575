#pragma once

#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QtMath>

#include <cmath>
#include <limits>
#include <mutex>

class FixedShapeModel;
class ImageModel;
class OfficeDocumentModel;
class PenModel;
class TextModel;

namespace ShapeItems {

// A model's position or size reaches the item only when it is a finite number within the ranges
// of the shape reader: a model not placed yet holds the largest double, which no item and no
// transform can carry.
inline bool isPlaceable(const QPointF& p)
{
    return ShapeJson::isCoordinate(p);
}

inline bool isPlaceable(const QSizeF& s)
{
    return std::isfinite(s.width()) && std::isfinite(s.height()) && s.width() >= 0 && s.height() >= 0
        && s.width() <= ShapeJson::maxExtent && s.height() <= ShapeJson::maxExtent;
}

} // namespace ShapeItems

// IShape over one model class: identity, colours, state and geometry live in the model; the item
// follows the model's change signals and reports finished gestures. The item owns its model.
template <typename Model>
class Shape : public IShape
{
public:
    explicit Shape(QQuickItem* parent = nullptr, Model* model = nullptr)
        : IShape(parent)
        , m_model(model)
    {
        // Until its model gives it a creation date, a new item stays on top.
        if (!m_model)
            setZ(std::numeric_limits<double>::max());
        setAcceptedMouseButtons(Qt::AllButtons);
        setTransformOrigin(QQuickItem::Center);
        emit typeChanged();
        emit currentStateChanged();
        emit minRotationChanged();
        emit maxRotationChanged();
    }

    ~Shape() override
    {
        if (m_model) {
            QObject::disconnect(m_model, nullptr, this, nullptr);
            m_model->deleteLater();
        }
    }

    using IShape::dragFinished;
    using IShape::isInHitArea;
    using IShape::pinchFinished;

    QByteArray id() const override { return m_model ? m_model->id() : QByteArray(); }
    void setId(const QByteArray& id) override
    {
        if (m_model)
            m_model->setId(id);
    }
    QByteArray externalId() const override { return m_model ? m_model->externalId() : QByteArray(); }
    void setExternalId(const QByteArray& id) override
    {
        if (m_model)
            m_model->setExternalId(id);
    }
    MoxelTypes::ShapeType type() const override
    {
        return m_model ? MoxelTypes::ShapeType(m_model->type()) : MoxelTypes::MAX_SHAPE_TYPE;
    }
    bool createByUser() const override { return m_createByUser; }
    void setCreateByUser(bool byUser) override { m_createByUser = byUser; }
    void smoothing(double factor, int stretchSize, int backwardMatch) override
    {
        if (m_model)
            m_model->smoothing(factor, stretchSize, backwardMatch);
    }
    QColor lineColor() const override { return m_model ? m_model->lineColor() : QColor(); }
    int lineColorRgba() const override { return int(lineColor().rgba()); }
    void setLineColor(const QColor& color) override
    {
        if (m_model)
            m_model->setLineColor(color);
    }
    int lineWidth() const override { return m_model ? m_model->lineWidth() : -1; }
    void setLineWidth(int width) override
    {
        if (m_model)
            m_model->setLineWidth(width);
    }
    QColor brushColor() const override { return m_model ? m_model->brushColor() : QColor(); }
    int brushColorRgba() const override { return int(brushColor().rgba()); }
    void setBrushColor(const QColor& color) override
    {
        if (m_model)
            m_model->setBrushColor(color);
    }
    int alphaLevel() const override { return m_model ? m_model->lineColor().alpha() : -1; }
    void setAlphaLevel(int alpha) override
    {
        if (!m_model || alpha == m_model->lineColor().alpha())
            return;
        QColor color = m_model->lineColor();
        color.setAlpha(alpha);
        m_model->setLineColor(color);
    }
    ShapeModel* model() const override { return m_model; }
    ShapeProperties properties() const override { return m_model ? m_model->properties() : ShapeProperties(); }
    void setCurrentState(int state) override
    {
        if (m_model)
            m_model->setCurrentState(state);
    }
    MoxelTypes::ShapeState currentState() const override
    {
        return m_model ? MoxelTypes::ShapeState(m_model->currentState()) : MoxelTypes::MAX_SHAPE_STATE;
    }
    void setUploadingPercent(double percent) override
    {
        if (m_model)
            m_model->setUploadingPercent(percent);
    }
    void setDownloadingPercent(double percent) override
    {
        if (m_model)
            m_model->setDownloadingPercent(percent);
    }
    double uploadingPercent() const override { return m_model ? m_model->uploadingPercent() : 0; }
    double downloadingPercent() const override { return m_model ? m_model->downloadingPercent() : 0; }
    double minRotation() const override { return -std::numeric_limits<double>::infinity(); }
    double maxRotation() const override { return std::numeric_limits<double>::infinity(); }
    bool blurContour() const override { return m_blurContour; }
    void setBlurContour(bool blur) override
    {
        if (blur == m_blurContour)
            return;
        m_blurContour = blur;
        requestSynchronize();
    }

    void pinchFinished(double scale, double rotation, bool notifyPersistence) override
    {
        if (m_removed) {
            emit removed();
            return;
        }
        if (scale == m_lastPinchScale && rotation == m_lastPinchRotation)
            return;
        const bool grouped = currentState() == MoxelTypes::Grouped;
        QPointF point = QQuickItem::position();
        double newRotation = QQuickItem::rotation();
        if (grouped) {
            QQuickItem::setPosition(QQuickItem::position() * scale);
            update();
            point = _groupMapping(scale);
            newRotation = QQuickItem::rotation() + rotation;
        }
        m_lastPinchScale = scale;
        m_lastPinchRotation = newRotation;
        QQuickItem::setScale(1);
        // A grouped item keeps its position; a shape on the board, whichever of the canvas's layers
        // holds it, scales about its centre.
        if (m_model)
            m_model->setTransform(point, newRotation, scale, grouped);
        if (!grouped)
            emit trasformed(QString::fromLatin1(id()), ShapeTransform(point, newRotation, scale), notifyPersistence);
        afterTransform();
    }

    void dragFinished(const QPointF& position, bool notifyPersistence) override
    {
        if (m_removed) {
            emit removed();
            return;
        }
        const bool grouped = currentState() == MoxelTypes::Grouped;
        const QPointF point = grouped ? _groupMapping(QQuickItem::scale()) : position;
        if (std::abs(point.x() - m_lastDragPosition.x()) <= 1e-12 && std::abs(point.y() - m_lastDragPosition.y()) <= 1e-12)
            return;
        m_lastDragPosition = point;
        if (m_model)
            m_model->setTransform(point, m_model->rotation(), QQuickItem::scale(), false);
        if (!grouped && m_model)
            emit trasformed(QString::fromLatin1(id()), ShapeTransform(point, m_model->rotation(), QQuickItem::scale()),
                            notifyPersistence);
    }

    void markSaved() override { setCurrentState(MoxelTypes::Saved); }
    void markDrawn() override { setCurrentState(MoxelTypes::Drawed); }

    void joinGroup(QQuickItem* group) override
    {
        if (!group)
            return;
        setCurrentState(MoxelTypes::Grouped);
        QQuickItem::setPosition(group->mapFromItem(parentItem(), QQuickItem::position()));
        update();
        setParentItem(group);
    }

    void leaveGroup(QQuickItem* canvas) override
    {
        setCurrentState(MoxelTypes::Drawed);
        const double groupScale = parentItem() ? parentItem()->scale() : 1.0;
        const double combined = groupScale * QQuickItem::scale();
        if (m_model) {
            if (ShapeItems::isPlaceable(m_model->position()))
                QQuickItem::setPosition(m_model->position());
            QQuickItem::setRotation(m_model->rotation());
        }
        QQuickItem::setScale(combined);
        setParentItem(canvas);
    }

    QRectF sceneRect() const override
    {
        const double s = QQuickItem::scale();
        const QRectF bounds = boundingRect();
        QRectF rect(0, 0, s * bounds.right(), s * bounds.bottom());
        if (m_model)
            rect.moveTopLeft(m_model->position());
        else
            rect.moveTopLeft(QQuickItem::position() - QPointF((s - 1) * width() / 2, (s - 1) * height() / 2));
        return rect;
    }

    void connectModel() override
    {
        if (!m_model)
            return;
        ShapeModel* model = m_model;
        QObject::connect(model, &ShapeModel::typeChanged, this, [this] { emit typeChanged(); });
        QObject::connect(model, &ShapeModel::lineColorChanged, this, [this] { _propertiesChanged(); });
        QObject::connect(model, &ShapeModel::lineWidthChanged, this, [this] { _propertiesChanged(); });
        QObject::connect(model, &ShapeModel::brushColorChanged, this, [this] { _propertiesChanged(); });
        QObject::connect(model, &ShapeModel::currentStateChanged, this, [this] { emit currentStateChanged(); });
        QObject::connect(model, &ShapeModel::positionChanged, this, [this] {
            if (currentState() != MoxelTypes::Grouped && ShapeItems::isPlaceable(m_model->position()))
                QQuickItem::setPosition(m_model->position());
            update();
        });
        QObject::connect(model, &ShapeModel::rotationChanged, this, [this] {
            if (currentState() != MoxelTypes::Grouped)
                QQuickItem::setRotation(m_model->rotation());
            update();
        });
        QObject::connect(model, &ShapeModel::sizeChanged, this, [this] {
            if (ShapeItems::isPlaceable(m_model->size()))
                QQuickItem::setSize(m_model->size());
            update();
        });
        QObject::connect(model, &ShapeModel::creationDateChanged, this, [this] {
            setZ(m_model->creationDate());
            update();
        });
        QObject::connect(model, &ShapeModel::uploadingPercentChanged, this, [this] { emit uploadingPercentChanged(); });
        QObject::connect(model, &ShapeModel::downloadingPercentChanged, this, [this] { emit downloadingPercentChanged(); });
        QObject::connect(this, &QQuickItem::xChanged, this, &QQuickItem::update, Qt::UniqueConnection);
        QObject::connect(this, &QQuickItem::yChanged, this, &QQuickItem::update, Qt::UniqueConnection);
    }

    void setPosition(const QPointF& position) override
    {
        if (!m_model)
            return;
        if (currentState() == MoxelTypes::Grouped && parentItem() && parentItem()->parentItem())
            QQuickItem::setPosition(parentItem()->mapFromItem(parentItem()->parentItem(), position));
        m_model->setPosition(position);
    }
    void setX(double x) override
    {
        if (m_model)
            setPosition(QPointF(x, m_model->position().y()));
    }
    void setY(double y) override
    {
        if (m_model)
            setPosition(QPointF(m_model->position().x(), y));
    }
    void setDepth(double depth) override
    {
        if (m_model)
            m_model->setCreationDate(depth);
    }
    void setSize(const QSizeF& size) override
    {
        if (m_model)
            m_model->setSize(size);
    }
    void setWidth(double width) override
    {
        if (m_model)
            m_model->setSize(QSizeF(width, m_model->size().height()));
    }
    void setHeight(double height) override
    {
        if (m_model)
            m_model->setSize(QSizeF(m_model->size().width(), height));
    }
    void setSurface(QObject* surface) override
    {
        std::lock_guard<std::mutex> lock(m_itemMutex);
        m_surface = surface;
    }
    QObject* surface() const override
    {
        std::lock_guard<std::mutex> lock(m_itemMutex);
        return m_surface;
    }
    void setCreationDate(double date) override
    {
        if (m_model)
            m_model->setCreationDate(date);
    }
    void setModificationDate(double date) override
    {
        if (m_model)
            m_model->setModificationDate(qint64(std::trunc(date)));
    }
    void markRemoved() override { m_removed = true; }
    void clearRemoved() override { m_removed = false; }
    bool isRemoved() const override { return m_removed; }

    ShapeDrawData drawData() const override
    {
        ShapeDrawData data = IShape::drawData();
        if (!m_model)
            return data;
        data.lineColor = m_model->lineColor();
        data.brushColor = m_model->brushColor();
        data.lineWidth = std::min(m_model->lineWidth(), ShapeJson::maxLineWidth);
        data.blurContour = m_blurContour;
        data.drawable = ShapeItems::isPlaceable(data.size);
        return data;
    }

protected:
    Model* m_model;

private:
    void _propertiesChanged()
    {
        requestSynchronize();
        emit updated(QString::fromLatin1(id()), properties(), true);
    }

    // Where a grouped item lies on the canvas, its size taken times factor.
    QPointF _groupMapping(double factor) const
    {
        const QQuickItem* group = parentItem();
        if (!group || !group->parentItem())
            return QQuickItem::position();
        const QPointF q = group->mapToItem(group->parentItem(), QQuickItem::position());
        const double w = width() * factor;
        const double h = height() * factor;
        const double g = group->scale();
        const QPointF c(q.x() + (g * w - w) / 2, q.y() + (g * h - h) / 2);
        const double theta = qDegreesToRadians(group->rotation());
        const QPointF centre = c + QPointF(w / 2, h / 2);
        const QPointF v = c - centre;
        const QPointF t = centre + QPointF(v.x() * std::cos(theta) - v.y() * std::sin(theta), v.x() * std::sin(theta) + v.y() * std::cos(theta));
        return QPointF(2 * c.x() - t.x(), 2 * c.y() - t.y());
    }

    mutable std::mutex m_itemMutex;
    QObject* m_surface = nullptr;
    bool m_blurContour = false;
    QPointF m_lastDragPosition { ShapeJson::unset, ShapeJson::unset };
    double m_lastPinchScale = ShapeJson::unset;
    double m_lastPinchRotation = ShapeJson::unset;
    bool m_removed = false;
    bool m_createByUser = true;

protected:
    // Kept by the resize handling of the text items.
    QSizeF m_lastResizeSize { ShapeJson::unset, ShapeJson::unset };
};

extern template class Shape<FixedShapeModel>;
extern template class Shape<PenModel>;
extern template class Shape<ImageModel>;
extern template class Shape<TextModel>;
extern template class Shape<OfficeDocumentModel>;
