#include "whiteboard/items/IShape.h"

#include "whiteboard/painters/ItemPainter.h"

#include <QQuickWindow>
#include <QSGNode>

IShape::IShape(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

IShape::~IShape() = default;

void IShape::addPoint(const QPointF&)
{
}

void IShape::endShape()
{
    emit shapeEnded();
}

void IShape::attachPenSurface(IShape*)
{
}

IShape* IShape::takePenSurface()
{
    return nullptr;
}

QByteArray IShape::id() const
{
    return QByteArray();
}

void IShape::setId(const QByteArray&)
{
}

QByteArray IShape::externalId() const
{
    return QByteArray();
}

void IShape::setExternalId(const QByteArray&)
{
}

MoxelTypes::ShapeType IShape::type() const
{
    return MoxelTypes::MAX_SHAPE_TYPE;
}

bool IShape::createByUser() const
{
    return true;
}

void IShape::setCreateByUser(bool)
{
}

void IShape::smoothing(double, int, int)
{
}

QColor IShape::lineColor() const
{
    return QColor();
}

int IShape::lineColorRgba() const
{
    return -1;
}

void IShape::setLineColor(const QColor&)
{
}

int IShape::lineWidth() const
{
    return -1;
}

void IShape::setLineWidth(int)
{
}

QColor IShape::brushColor() const
{
    return QColor();
}

int IShape::brushColorRgba() const
{
    return -1;
}

void IShape::setBrushColor(const QColor&)
{
}

int IShape::alphaLevel() const
{
    return -1;
}

void IShape::setAlphaLevel(int)
{
}

ShapeModel* IShape::model() const
{
    return nullptr;
}

ShapeProperties IShape::properties() const
{
    return ShapeProperties();
}

void IShape::setCurrentState(int)
{
}

MoxelTypes::ShapeState IShape::currentState() const
{
    return MoxelTypes::MAX_SHAPE_STATE;
}

void IShape::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void IShape::setUploadingPercent(double)
{
}

void IShape::setDownloadingPercent(double)
{
}

double IShape::uploadingPercent() const
{
    return 0;
}

double IShape::downloadingPercent() const
{
    return 0;
}

double IShape::minRotation() const
{
    return 0;
}

double IShape::maxRotation() const
{
    return 0;
}

bool IShape::blurContour() const
{
    return false;
}

void IShape::setBlurContour(bool)
{
}

bool IShape::pinchEnabled() const
{
    return true;
}

void IShape::pinchFinished(double, double, bool)
{
}

void IShape::dragFinished(const QPointF&, bool)
{
}

void IShape::markSaved()
{
}

void IShape::markDrawn()
{
}

void IShape::joinGroup(QQuickItem*)
{
}

void IShape::leaveGroup(QQuickItem*)
{
}

QRectF IShape::sceneRect() const
{
    return QRectF();
}

void IShape::createDefaultModel()
{
}

void IShape::connectModel()
{
}

void IShape::setPosition(const QPointF&)
{
}

void IShape::setX(double)
{
}

void IShape::setY(double)
{
}

void IShape::setDepth(double)
{
}

void IShape::setSize(const QSizeF&)
{
}

void IShape::setWidth(double)
{
}

void IShape::setHeight(double)
{
}

void IShape::setSurface(QObject*)
{
}

QObject* IShape::surface() const
{
    return nullptr;
}

bool IShape::isValid() const
{
    return false;
}

bool IShape::hasContent() const
{
    return true;
}

QString IShape::text() const
{
    return QStringLiteral("Shape");
}

void IShape::setText(const QString&, bool)
{
}

bool IShape::isInHitArea(const QPointF&, int)
{
    return false;
}

void IShape::setCreationDate(double)
{
}

void IShape::setModificationDate(double)
{
}

void IShape::markRemoved()
{
}

void IShape::clearRemoved()
{
}

bool IShape::isRemoved() const
{
    return false;
}

bool IShape::penDrawingEnabled() const
{
    return true;
}

void IShape::setPenDrawingEnabled(bool)
{
}

void IShape::reset()
{
}

void IShape::afterTransform()
{
}

std::shared_ptr<ItemPainter> IShape::createItemPainter()
{
    return nullptr;
}

std::shared_ptr<ItemPainter> IShape::painter()
{
    std::lock_guard<std::mutex> lock(m_painterMutex);
    if (!m_painterMade) {
        m_painter = createItemPainter();
        m_painterMade = true;
    }
    return m_painter;
}

std::shared_ptr<ItemPainter> IShape::existingPainter() const
{
    std::lock_guard<std::mutex> lock(m_painterMutex);
    return m_painter;
}

ShapeDrawData IShape::drawData() const
{
    ShapeDrawData data;
    data.id = id();
    data.type = type();
    data.size = QSizeF(width(), height());
    return data;
}

void IShape::requestSynchronize()
{
    m_syncPending = true;
    // Without a window the item synchronises when it enters one (itemChange).
    if (window())
        polish();
    update();
}

std::function<void()> IShape::prepareSynchronize()
{
    if (!m_syncPending)
        return {};
    m_syncPending = false;
    return synchronizeTask();
}

std::function<void()> IShape::synchronizeTask()
{
    std::shared_ptr<ItemPainter> shared = painter();
    if (!shared)
        return {};
    // The task owns the painter with the item, so that it stays valid whatever the item does.
    return [shared, data = drawData()] { shared->synchronize(data); };
}

void IShape::painterNotified()
{
    update();
}

void IShape::synchronizeNow()
{
    if (const std::function<void()> task = prepareSynchronize()) {
        task();
        update();
    }
}

void IShape::updatePolish()
{
    synchronizeNow();
}

QSGNode* IShape::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    std::shared_ptr<ItemPainter> shared;
    {
        std::lock_guard<std::mutex> lock(m_painterMutex);
        shared = m_painter;
    }
    if (!shared) {
        delete node;
        return nullptr;
    }
    return shared->updatePaintNode(node, window());
}

void IShape::itemChange(ItemChange change, const ItemChangeData& value)
{
    // A window that shows the item for the first time, or again, gets its geometry anew; so does
    // one whose scene graph was lost (the painters hand their geometry over and keep none).
    if (change == ItemSceneChange && value.window) {
        m_syncPending = true;
        polish();
        connect(value.window, &QQuickWindow::sceneGraphInvalidated, this, &IShape::requestSynchronize,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    QQuickItem::itemChange(change, value);
}
