#include "whiteboard/WhiteboardCanvas.h"

#include "app/Logging.h"
#include "app/Settings.h"
#include "app/StandardPaths.h"
#include "network/NetworkAccessManager.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/monitor/ResourcesMonitor.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/surface/ShapeDisposal.h"
#include "whiteboard/tools/MoveTool.h"

#include <QDir>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSGSimpleRectNode>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString smoothAlgorithmKey = QStringLiteral("smoothAlgorithm");
const QString pageScaleKey = QStringLiteral("pageScale");
const QString dumpFolderKey = QStringLiteral("moxelDumpFolder");

} // namespace

WhiteboardCanvas::WhiteboardCanvas(QQuickItem* parent)
    : QQuickItem(parent)
    , m_queries(std::make_unique<ShapeQueries>(*this))
    , m_surfaces(std::make_unique<PenSurfaces>(*this))
    , m_selection(std::make_unique<CanvasSelection>(*this))
    , m_pages(std::make_unique<SavedPages>(*this))
    , m_exports(std::make_unique<CanvasExports>(*this))
    , m_pictures(std::make_unique<IncomingPictures>(*this))
    , m_remoteDrawings(std::make_unique<RemoteDrawings>(*this))
    , m_liveEdits(std::make_unique<LiveEdits>(*this))
    , m_serviceUpdates(std::make_unique<ServiceUpdates>(*this))
    , m_actions(std::make_unique<ActionCounter>(*this))
    , m_disposal(new ShapeDisposal(this))
{
    m_tools = std::make_unique<CanvasTools>(*this);
    setObjectName(QStringLiteral("whiteboard"));
    m_input = std::make_unique<CanvasInput>(*this);
    m_settings = new Settings();
    setFlag(ItemHasContents, true);
    m_layers = std::make_unique<BoardLayers>(*this);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    m_engine = new MoxelAPIImpl(this);

    emit lineColorChanged();
    emit brushColorChanged();
    emit currentShapeChanged();
    emit blurContourChanged();
    emit transparentChanged();
    emit lineWidthChanged();

    const QString documents = firstStandardLocation(QStandardPaths::DocumentsLocation);
    QDir dumps(documents);
    if (dumps.exists(QStringLiteral("moxel_dumps")) || dumps.mkpath(QStringLiteral("moxel_dumps")))
        setDumpFolder(dumps.absoluteFilePath(QStringLiteral("moxel_dumps")));
    else
        setDumpFolder(documents);
    emit dumpFolderChanged();

    _readSettings();
    m_networkAccessManager = NetworkAccessManager::acquire(this);
    connect(this, &QQuickItem::parentChanged, this, &WhiteboardCanvas::onParentChanged);
    connect(this, &QQuickItem::windowChanged, this, &WhiteboardCanvas::onParentChanged);

    m_tools->wireFirst();

    m_resourceMonitor = new ResourcesMonitor();
    connect(m_resourceMonitor, &ResourcesMonitor::cpuUsage, this, &WhiteboardCanvas::cpuUsage);
    connect(m_resourceMonitor, &ResourcesMonitor::cpuProcessUsage, this, &WhiteboardCanvas::cpuProcessUsage);
    connect(m_resourceMonitor, &ResourcesMonitor::memoryProcessUsage, this, &WhiteboardCanvas::memoryProcessUsage);
    connect(m_resourceMonitor, &ResourcesMonitor::memoryWarning, this, &WhiteboardCanvas::memoryWarning);
    m_resourceMonitor->start();
}

WhiteboardCanvas::~WhiteboardCanvas()
{
    // QQuickItem's destructor leaves the window and says so: by then this is no canvas any more.
    disconnect(this, &QQuickItem::parentChanged, this, nullptr);
    disconnect(this, &QQuickItem::windowChanged, this, nullptr);
    // Click-through ends with the canvas: the window gets its own flags back.
    clickThrough(false);
    m_settings->setValue(smoothAlgorithmKey, ShapeFactory::getInstance().smoothAlgorithm());
    m_settings->setValue(pageScaleKey, m_pageScale);
    m_pictures->dropPendingPictures();
    ImageCache::instance().clear();
    m_exports->stopDesktopCapture();
    delete m_settings;
    m_settings = nullptr;
    // Remote drawings first: their tools hold items the engine reports about.
    m_remoteDrawings->deleteAll();
    disconnect(m_engine, nullptr, nullptr, nullptr);
    m_resourceMonitor->stop();
    disconnect(m_resourceMonitor, nullptr, this, nullptr);
    delete m_resourceMonitor;
    NetworkAccessManager::release(this);
    m_pages->deleteAll();
    m_surfaces->releaseAll();
    m_tools->deleteAll();
    // The shapes are QObject children of the canvas and go with it; the registry must not outlive
    // them in any handler that runs meanwhile.
    for (IShape* shape : qAsConst(m_shapes))
        disconnect(shape, nullptr, this, nullptr);
    m_shapes.clear();
    m_index.clear();
    delete m_engine;
    m_engine = nullptr;
}

void WhiteboardCanvas::_readSettings()
{
    bool ok = false;
    const int algorithm = m_settings->value(smoothAlgorithmKey, QVariant()).toInt(&ok);
    if (ok && algorithm != ShapeFactory::getInstance().smoothAlgorithm())
        ShapeFactory::getInstance().setSmoothAlgorithm(algorithm);
    const double scale = m_settings->value(pageScaleKey, QVariant()).toDouble(&ok);
    if (ok && scale != 0 && std::isfinite(scale))
        m_pageScale = scale;
}

// ---- settings and properties ------------------------------------------------------------------

void WhiteboardCanvas::_switchTouchModeOn()
{
    if (m_touchActions && !m_touchMode) {
        m_touchMode = true;
        emit touchModeChanged();
    }
}

void WhiteboardCanvas::setSmoothFactor(double factor)
{
    if (qFuzzyCompare(factor, m_smoothFactor))
        return;
    m_smoothFactor = factor;
    emit smoothFactorChanged();
}

void WhiteboardCanvas::setLineWidth(int width)
{
    _switchTouchModeOn();
    if (width == m_lineWidth) {
        // Chosen again while shapes are selected: they take it all the same.
        if (MoveTool* selection = m_tools->selectionTool())
            selection->onLineWidthChanged();
        return;
    }
    m_lineWidth = width;
    emit lineWidthChanged();
}

void WhiteboardCanvas::setLineColor(const QColor& color)
{
    _switchTouchModeOn();
    if (color == m_lineColor) {
        // Chosen again while shapes are selected: they take it all the same.
        if (MoveTool* selection = m_tools->selectionTool())
            selection->onLineColorChanged();
        return;
    }
    m_lineColor = color;
    emit lineColorChanged();
}

void WhiteboardCanvas::setBrushColor(const QColor& color)
{
    _switchTouchModeOn();
    if (color == m_brushColor) {
        // Chosen again while shapes are selected: they take it all the same.
        if (MoveTool* selection = m_tools->selectionTool())
            selection->onBrushColorChanged();
        return;
    }
    m_brushColor = color;
    emit brushColorChanged();
}

void WhiteboardCanvas::setBlurContour(bool blur)
{
    if (blur == m_blurContour)
        return;
    m_blurContour = blur;
    emit blurContourChanged();
}

QString WhiteboardCanvas::dumpFolder() const
{
    return m_settings ? m_settings->value(dumpFolderKey, QString()).toString() : QString();
}

void WhiteboardCanvas::setDumpFolder(const QString& path)
{
    if (path == dumpFolder())
        return;
    if (path.isEmpty() || !QDir::root().mkpath(path)) {
        LOG_WARN << "Error creating " << path;
        return;
    }
    m_settings->setValue(dumpFolderKey, path);
    emit dumpFolderChanged();
}

void WhiteboardCanvas::setTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    m_backgroundColor = transparent ? QColor(Qt::transparent) : QColor(Qt::white);
    emit transparentChanged();
    update();
}

IShape* WhiteboardCanvas::item() const
{
    return m_shapes.isEmpty() ? nullptr : m_shapes.last();
}

void WhiteboardCanvas::setVisibleAreaSize(const QSizeF& size)
{
    m_visibleAreaSize = size;
    _visibleAreaMoved();
}

void WhiteboardCanvas::setVisibleAreaPos(const QPointF& pos)
{
    m_visibleAreaPos = pos;
    _visibleAreaMoved();
}

void WhiteboardCanvas::_visibleAreaMoved()
{
    emit visibleAreaChanged();
    // The shapes at rest are in the board cache, which follows the view by itself: only those
    // drawn above it are asked to repaint, so that the shapes of a large board cost nothing here.
    for (IShape* shape : qAsConst(m_shapes))
        if (!m_layers->isStored(shape))
            shape->update();
    m_surfaces->fitToView();
}

void WhiteboardCanvas::setTextEditorActive(bool active)
{
    if (active == m_textEditorActive)
        return;
    m_textEditorActive = active;
    emit textEditorActiveChanged();
}

void WhiteboardCanvas::setTouchMode(bool touchMode)
{
    if (touchMode == m_touchMode)
        return;
    m_touchMode = touchMode;
    emit touchModeChanged();
}

void WhiteboardCanvas::setTouchActions(bool touchActions)
{
    if (touchActions == m_touchActions)
        return;
    m_touchActions = touchActions;
    emit touchActionsChanged();
}

void WhiteboardCanvas::setEraserMode(bool eraserMode)
{
    if (eraserMode == m_eraserMode)
        return;
    m_eraserMode = eraserMode;
    emit eraserModeChanged();
}

void WhiteboardCanvas::setUndoEnabled(bool enabled)
{
    if (enabled == m_undoEnabled)
        return;
    m_undoEnabled = enabled;
    emit undoEnabledChanged();
}

void WhiteboardCanvas::setRedoEnabled(bool enabled)
{
    if (enabled == m_redoEnabled)
        return;
    m_redoEnabled = enabled;
    emit redoEnabledChanged();
}

void WhiteboardCanvas::setSelecting(bool selecting)
{
    if (selecting == m_selecting)
        return;
    m_selecting = selecting;
    emit selectingChanged();
}

void WhiteboardCanvas::setShowResourceMonitor(bool show)
{
    if (show == m_showResourceMonitor)
        return;
    m_showResourceMonitor = show;
    emit showResourceMonitorChanged();
}

// ---- tools ------------------------------------------------------------------------------------

ToolHost::DrawingStyle WhiteboardCanvas::drawingStyle() const
{
    DrawingStyle style;
    style.smoothFactor = m_smoothFactor;
    style.smoothStretchSize = m_smoothStretchSize;
    style.smoothBackwardMatch = m_smoothBackwardMatch;
    style.blurContour = m_blurContour;
    style.lineColor = m_lineColor;
    style.lineWidth = m_lineWidth;
    style.brushColor = m_brushColor;
    return style;
}

bool WhiteboardCanvas::closeTextEditor()
{
    if (!m_textEditorActive)
        return false;
    forceActiveFocus();
    setTextEditorActive(false);
    return true;
}

void WhiteboardCanvas::setCurrentShape(MoxelTypes::ShapeType type)
{
    _switchTouchModeOn();
    if (type == m_currentShape)
        return;
    m_currentShape = type;
    m_tools->replaceCurrent(type);
    emit currentShapeChanged();
    emit flickableChanged(nullptr);
    m_tools->wireCurrent();
}

bool WhiteboardCanvas::currentSelectionInProgress() const
{
    MoveTool* move = m_tools->moveTool();
    return move && move->isSelectionInProgress();
}

// ---- input and painting -------------------------------------------------------------------------

bool WhiteboardCanvas::event(QEvent* event)
{
    m_input->penEvent(event);
    return QQuickItem::event(event);
}

QSGNode* WhiteboardCanvas::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    auto* rect = static_cast<QSGSimpleRectNode*>(node);
    if (!rect)
        rect = new QSGSimpleRectNode();
    rect->setRect(boundingRect());
    rect->setColor(m_backgroundColor);
    return rect;
}

// ---- the registry -----------------------------------------------------------------------------

bool WhiteboardCanvas::holds(const IShape* shape) const
{
    if (!shape)
        return false;
    // The index lists every shape of the registry under the same key.
    const QUuid key = m_index.keyOf(shape);
    if (key.isNull())
        return false;
    const auto found = m_shapes.constFind(key);
    return found != m_shapes.constEnd() && found.value() == shape;
}

bool WhiteboardCanvas::_worksOn(const IShape* shape) const
{
    if (!shape)
        return false;
    const MoveTool* selection = m_tools->selectionTool();
    return holds(shape) || (selection && selection->group() == shape);
}

void WhiteboardCanvas::addShape(IShape* shape, bool notify)
{
    _addShape(shape, notify, false);
}

void WhiteboardCanvas::_addShape(IShape* shape, bool notify, bool announced)
{
    if (!shape)
        return;
    const QUuid key(shape->id());
    if (IShape* stored = m_shapes.value(key, nullptr)) {
        if (stored == shape)
            return;
        if (!stored->isRemoved()) {
            LOG_WARN << "Discard " << shape->id() << " because it is in collection";
            shape->setVisible(false);
            shape->deleteLater();
            return;
        }
        stored->setCurrentState(MoxelTypes::Drawed);
        deleteItem(stored, false);
        // A stored twin that still cannot go (it is selected) leaves the registry all the same.
        if (holds(stored))
            _release(stored);
    }

    connect(shape, &IShape::clicked, this, &WhiteboardCanvas::onShapeClicked);
    connect(shape, &IShape::trasformed, this,
            [this](QString id, ShapeTransform transform, bool notifyPersistence) {
                m_engine->reportShapeTransformed(QUuid(id), transform, notifyPersistence);
            });
    connect(shape, &IShape::multipleTrasformed, this,
            [this](QList<QUuid> ids, QList<ShapeTransform> transforms, bool notifyPersistence) {
                m_engine->reportShapesTransformed(ids, transforms, notifyPersistence);
            });
    connect(shape, &IShape::resized, this, [this](QString id, ShapeResize resize, bool notifyPersistence) {
        m_engine->reportShapeResized(QUuid(id), resize, notifyPersistence);
    });
    connect(shape, &IShape::updated, this, [this](QString id, ShapeProperties properties, bool notifyPersistence) {
        m_engine->reportShapePropertiesUpdated(QUuid(id), properties, notifyPersistence);
    });
    connect(shape, &IShape::textChanged, this, [this](QString id, bool notifyPersistence) {
        m_engine->reportTextShapeChanged(QUuid(id), notifyPersistence);
    });
    // The shape is captured rather than asked of sender(): sender() walks every connection made to
    // the canvas, which a board of thousands of shapes makes slow on every state change.
    connect(shape, &IShape::currentStateChanged, this, [this, shape] { _shapeStateChanged(shape); });
    connect(shape, &IShape::editingChanged, this, [this, shape] { _holdMayHaveEnded(shape); });
    connect(shape, &IShape::removed, this, [this, shape] { deleteItem(shape, false); });
    // The spatial index follows every change of place, size and turn.
    auto dirty = [this, shape] { m_index.markDirty(shape); };
    connect(shape, &QQuickItem::xChanged, this, dirty);
    connect(shape, &QQuickItem::yChanged, this, dirty);
    connect(shape, &QQuickItem::widthChanged, this, dirty);
    connect(shape, &QQuickItem::heightChanged, this, dirty);
    connect(shape, &QQuickItem::rotationChanged, this, dirty);
    // An item deleted from outside leaves no dangling entry behind.
    connect(shape, &QObject::destroyed, this, [this, shape, key] {
        m_index.remove(shape);
        m_selection->forget(shape, false);
        auto found = m_shapes.find(key);
        if (found != m_shapes.end() && found.value() == shape)
            m_shapes.erase(found);
    });

    m_shapes.insert(key, shape);
    m_index.insert(shape, key);
    m_layers->adopt(shape);
    m_selection->added(shape);
    if (!announced)
        emit itemCompleted(shape);
    // One made here is stored once it holds something; another hub's (a text box it is still
    // writing, empty yet) or the service's is the board's as it comes, so that the board's model
    // holds it and a change made to it here is written.
    if (shape->hasContent() || !notify)
        m_engine->reportShapeCreated(shape->model(), notify);
}

void WhiteboardCanvas::addShapeFromModel(ShapeModel* model, bool notify, bool visible)
{
    m_engine->addShapeFromModel(model, notify, visible);
}

void WhiteboardCanvas::_release(IShape* shape, bool unlockSent)
{
    _forget(shape, unlockSent);
    shape->setVisible(false);
    shape->deleteLater();
}

void WhiteboardCanvas::_forget(IShape* shape, bool unlockSent)
{
    const QUuid key(shape->id());
    auto found = m_shapes.find(key);
    if (found != m_shapes.end() && found.value() == shape)
        m_shapes.erase(found);
    m_index.remove(shape);
    m_selection->forget(shape, true);
    m_layers->release(shape);
    // Whatever held it (an editor, a gesture) goes with it and can no longer let it go.
    m_liveEdits->shapeLeft(key, !unlockSent);
    disconnect(shape, nullptr, this, nullptr);
    disconnect(this, nullptr, shape, nullptr);
    // Not edited on this board any more: its editor stops working on it now, before it goes.
    shape->setEditing(false);
}

void WhiteboardCanvas::_sendUnlockAndDelete(const QByteArray& id)
{
    if (!m_realTimeListener)
        return;
    if (!QMetaObject::invokeMethod(m_realTimeListener, "sendUnlock", Qt::DirectConnection, Q_ARG(QByteArray, id))
        || !QMetaObject::invokeMethod(m_realTimeListener, "sendDelete", Qt::DirectConnection, Q_ARG(QByteArray, id)))
        LOG_WARN << "The real-time listener cannot send the deletion of" << id;
}

void WhiteboardCanvas::deleteItem(IShape* shape, bool notify)
{
    if (!shape)
        return;
    // A picture still being read or downloaded was never stored: it goes without a report.
    if (isPicturePending(shape)) {
        cancelPicture(shape);
        return;
    }
    // A shape that left the board already (deleted, or gone with the board) is neither looked at
    // nor reported again: it may be in its destruction.
    if (!_worksOn(shape))
        return;
    const MoxelTypes::ShapeState state = shape->currentState();
    // Another hub holds the shape. Its removal for the service waits until the shape is replaced
    // or let go; the user's own erasure is refused, so the shape stays whole and keeps following
    // the hub that holds it, as the service and every other hub still have it.
    if (state == MoxelTypes::Locked) {
        if (notify)
            LOG_INFO << "Shape" << shape->id() << "is held by another hub: not erased";
        else
            shape->markRemoved();
        return;
    }
    // A shape being stored that the service or another hub removes goes once it is stored; one the
    // user erases goes now, and its record is deleted once the service has answered its creation.
    if (state == MoxelTypes::Persisting && !notify) {
        shape->markRemoved();
        shape->setVisible(false);
        return;
    }
    if (qobject_cast<GroupedShape*>(shape)) {
        emit removeSelection();
        return;
    }
    if (MoveTool* move = m_tools->moveTool()) {
        move->removeFromSelection(shape);
        move->reset();
    } else if (m_currentShape != MoxelTypes::Move && m_currentShape != MoxelTypes::Selection
               && state == MoxelTypes::Selected) {
        shape->markRemoved();
        return;
    }
    const QUuid key(shape->id());
    if (m_selection->isPressed(key))
        shapeReleased(shape);
    _release(shape, notify);
    m_engine->reportShapeRemoved(key, notify);
    if (notify)
        _sendUnlockAndDelete(shape->id());
}

void WhiteboardCanvas::deleteItemById(const QByteArray& externalId)
{
    // A picture still downloading is not added once it arrives.
    m_pictures->cancelPictureDownload(externalId);
    IShape* shape = findShapeByExternalId(externalId);
    if (shape) {
        m_liveEdits->deletedByService(QUuid(shape->id()));
        // Another hub's live drawing of it still finishing here is older than the record, and goes
        // with it: once finished it would take the deleted shape's place, a shape the service no
        // longer holds.
        m_remoteDrawings->drop(shape->id());
    }
    deleteItem(shape, false);
}

void WhiteboardCanvas::deleteItemByUuid(const QUuid& id, bool notify)
{
    if (IShape* shape = getShape(id))
        deleteItem(shape, notify);
}

void WhiteboardCanvas::removeShapes(const QList<IShape*>& shapes, bool notify)
{
    if (shapes.isEmpty())
        return;
    QList<QUuid> removed;
    for (IShape* shape : shapes) {
        if (!shape || ShapeQueries::isLockedOrPersisting(shape))
            continue;
        if (MoveTool* move = m_tools->moveTool())
            move->removeFromSelection(shape);
        const QByteArray id = shape->id();
        _release(shape, notify);
        if (notify)
            _sendUnlockAndDelete(id);
        removed.append(QUuid(id));
    }
    m_engine->reportShapesRemoved(removed, notify);
}

void WhiteboardCanvas::clean(bool notify)
{
    m_tools->resetCurrent();
    removeShapes(m_shapes.values(), notify);
}

void WhiteboardCanvas::letGo()
{
    m_tools->leaveBoard();
    m_liveEdits->letGo();
    // A box made here that holds nothing yet (a text box being written) was never stored and goes
    // with the board: the other hubs, which show it from its live commands, drop it too.
    if (!m_realTimeListener)
        return;
    for (IShape* shape : qAsConst(m_shapes)) {
        if (shape->createByUser() && !shape->hasContent()
            && !QMetaObject::invokeMethod(m_realTimeListener, "sendDelete", Qt::DirectConnection,
                                          Q_ARG(QByteArray, shape->id())))
            LOG_WARN << "The real-time listener cannot send the deletion of" << shape->id();
    }
}

void WhiteboardCanvas::removeAllShapes()
{
    // First, while every shape is still listed: a selection gives its shapes back, and strokes
    // still finishing (also those of a tool replaced meanwhile) go with the board instead of
    // landing on the next one.
    m_tools->leaveBoard();
    const QList<QUuid> ids = m_shapes.keys();
    // The board's shapes go a slice at a time between frames, not in one deferred deletion.
    for (IShape* shape : m_shapes.values()) {
        _forget(shape);
        m_disposal->dispose(shape);
    }
    m_remoteDrawings->dropAll();
    // Pictures on their way to the board that is gone (announced, stored or read from a file) do
    // not arrive on the next one.
    m_pictures->leaveBoard();
    m_liveEdits->releaseHeldLocks();
    m_liveEdits->forgetBoardShapes();
    m_serviceUpdates->dropHeldUpdates();
    m_engine->reportShapesRemoved(ids, false);
}

void WhiteboardCanvas::replaceShape(const QUuid& id, IShape* newItem)
{
    IShape* old = getShape(id);
    if (!old || !newItem)
        return;
    const MoxelTypes::ShapeState state = old->currentState();
    deleteItem(old, false);
    if (holds(old))
        _release(old);
    addShape(newItem, false);
    MoveTool* move = m_tools->moveTool();
    if (state == MoxelTypes::Grouped && move)
        move->adoptReplacedShape(newItem);
}

IShape* WhiteboardCanvas::findShape(const QByteArray& id) const
{
    for (IShape* shape : m_shapes) {
        if (shape->id() == id)
            return shape;
    }
    return nullptr;
}

IShape* WhiteboardCanvas::findShapeByExternalId(const QByteArray& externalId) const
{
    if (!externalId.isEmpty()) {
        const QPointer<IShape> known = m_byExternalId.value(externalId);
        if (known && known->externalId() == externalId && holds(known))
            return known;
    }
    m_byExternalId.clear();
    IShape* found = nullptr;
    for (IShape* shape : m_shapes) {
        const QByteArray id = shape->externalId();
        if (!found && id == externalId)
            found = shape;
        if (!id.isEmpty() && !m_byExternalId.contains(id))
            m_byExternalId.insert(id, shape);
    }
    return found;
}

ShapeModel* WhiteboardCanvas::getShapeModel(const QUuid& id) const
{
    return m_engine->getShapeModel(id);
}

void WhiteboardCanvas::showAllShapes()
{
    for (IShape* shape : qAsConst(m_shapes))
        shape->setVisible(true);
}

QSizeF WhiteboardCanvas::defaultMediaSize(double width, double height) const
{
    // Half the view at most, within the largest size, proportions kept. Before the screen has
    // given the board its view, a picture keeps its own size within the largest: no view is no
    // reason for a picture of no size (or a negative one).
    const bool viewed = !m_visibleAreaSize.isEmpty();
    const double c = viewed ? std::min(m_visibleAreaSize.width() / 2, 2560.0) : 2560.0;
    const double d = viewed ? std::min(m_visibleAreaSize.height() / 2, 1440.0) : 1440.0;
    if (width <= 0 || height <= 0)
        return viewed ? QSizeF(c, d) : QSizeF(800, 600);
    double scale = std::min(c / width, d / height);
    if (!viewed)
        scale = std::min(scale, 1.0);
    return QSizeF(width * scale, height * scale);
}

void WhiteboardCanvas::reportRestyled(IShape* shape)
{
    if (!holds(shape) || !shape->model())
        return;
    m_engine->reportShapeUpdated(QUuid(shape->id()), shape->properties(), true);
}

// ---- a shape clicked: the drawing style takes its colours -------------------------------------

void WhiteboardCanvas::onShapeClicked(IShape* item)
{
    if (!item)
        return;
    m_tools->resetCurrent();
    m_lineColor = item->lineColor();
    m_brushColor = item->brushColor();
    m_lineWidth = item->lineWidth();
    emit lineWidthChanged();
    emit lineColorChanged();
    emit brushColorChanged();
}

void WhiteboardCanvas::onShapeStateChanged()
{
    if (auto* shape = qobject_cast<IShape*>(sender()))
        _shapeStateChanged(shape);
}

void WhiteboardCanvas::_shapeStateChanged(IShape* shape)
{
    m_selection->stateChanged(shape);
    _holdMayHaveEnded(shape);
}

void WhiteboardCanvas::_holdMayHaveEnded(IShape* shape)
{
    // An update another hub made while the user held the shape is applied once the hold ends, from
    // the event loop: the shape may be replaced, and it is emitting now.
    if (!ServiceUpdates::isHeldHere(shape) && m_serviceUpdates->waitsForHoldOf(shape)) {
        QPointer<IShape> ended(shape);
        QMetaObject::invokeMethod(this, [this, ended] {
            if (ended && holds(ended))
                m_serviceUpdates->holdEnded(ended);
        }, Qt::QueuedConnection);
    }
}

// ---- click-through ----------------------------------------------------------------------------

void WhiteboardCanvas::clickThrough(bool transparent)
{
    if (transparent) {
        QQuickWindow* target = window();
        if (!target || m_clickThrough)
            return;
        m_savedWindowFlags = target->flags();
        m_clickThroughWindow = target;
        target->setFlags(m_savedWindowFlags | Qt::WindowTransparentForInput);
        m_clickThrough = true;
        return;
    }
    if (!m_clickThrough)
        return;
    if (m_clickThroughWindow)
        m_clickThroughWindow->setFlags(m_savedWindowFlags);
    m_clickThroughWindow = nullptr;
    m_clickThrough = false;
}

void WhiteboardCanvas::onParentChanged()
{
    if (!window() || m_palmTouchLogged)
        return;
    m_palmTouchLogged = true;
    LOG_INFO << "Palm touch stays with the window system here: the touch window type is not set";
}

// ---- engine listeners and the live-command codec ----------------------------------------------

void WhiteboardCanvas::setApiListener(MoxelAPIListener* listener)
{
    m_engine->addListener(listener);
}

void WhiteboardCanvas::removeApiListener(QObject* listener)
{
    m_engine->removeListener(listener);
}

void WhiteboardCanvas::setRealTimeListener(QObject* listener)
{
    if (m_realTimeListener) {
        m_tools->disconnectFrom(m_realTimeListener);
        m_remoteDrawings->disconnectFrom(m_realTimeListener);
    }
    m_realTimeListener = listener;
    m_tools->wireCurrent();
}

// ---- pictures and exports ---------------------------------------------------------------------

QUrl WhiteboardCanvas::picturesLocation() const
{
    return QUrl::fromLocalFile(firstStandardLocation(QStandardPaths::PicturesLocation));
}

void WhiteboardCanvas::onPDFExportCompleted(QString filePath)
{
    m_exports->releasePdfExporter();
    emit exportToPDFCompleted(filePath);
}

void WhiteboardCanvas::onPDFExportFailed()
{
    m_exports->releasePdfExporter();
    emit exportToPDFFailed();
}

void WhiteboardCanvas::onPDFExportCanceled()
{
    m_exports->releasePdfExporter();
    emit exportToPDFCanceled();
}

// ---- other hubs' commands and the service's updates ---------------------------------------------

IShape* WhiteboardCanvas::_remoteTarget(const QString& id) const
{
    const QUuid key(id);
    if (key.isNull())
        return nullptr;
    IShape* shape = m_shapes.value(key, nullptr);
    // The selection group is this hub's own; other hubs address the shapes in it.
    if (!shape || shape->isRemoved() || qobject_cast<GroupedShape*>(shape))
        return nullptr;
    return shape;
}

void WhiteboardCanvas::applyLockMultiple(const QStringList& ids)
{
    for (const QString& id : ids)
        m_liveEdits->applyLock(id);
}

void WhiteboardCanvas::applyUnlockMultiple(const QStringList& ids)
{
    for (const QString& id : ids)
        m_liveEdits->applyUnlock(id);
}

void WhiteboardCanvas::applyDelete(const QUuid& id, bool notify)
{
    // A picture still on its way is never added.
    m_pictures->cancelAnnouncedPicture(id);
    m_liveEdits->applyDelete(id, notify);
    if (!notify)
        emit shapeDeletedElsewhere(id);
}

void WhiteboardCanvas::updateItemWithInfo(const QString& externalId, const QJsonDocument& item, qint64)
{
    ShapeModel* model = ShapeFactory::getInstance().create(item.object());
    if (!model) {
        qWarning("%s Impossible to retrieve a CanvasModel", Q_FUNC_INFO);
        return;
    }
    m_serviceUpdates->updateItem(externalId, model);
}
