#pragma once

#include "whiteboard/surface/ActionCounter.h"
#include "whiteboard/surface/CanvasExports.h"
#include "whiteboard/surface/CanvasInput.h"
#include "whiteboard/surface/CanvasSelection.h"
#include "whiteboard/surface/CanvasTools.h"
#include "whiteboard/surface/IncomingPictures.h"
#include "whiteboard/surface/LiveEdits.h"
#include "whiteboard/surface/PenSurfaces.h"
#include "whiteboard/surface/RemoteDrawings.h"
#include "whiteboard/surface/SavedPages.h"
#include "whiteboard/surface/ServiceUpdates.h"
#include "whiteboard/surface/ShapeIndex.h"
#include "whiteboard/surface/ShapeQueries.h"
#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/BoardLayers.h"
#include "whiteboard/export/ImageExporter.h"
#include "whiteboard/export/PDFExporter.h"
#include "whiteboard/realtime/RealTimeCommandTarget.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/PictureDownloader.h"

#include <QColor>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVector>

#include <memory>

class GroupedShape;
class ShapeDisposal;
class IShape;
class MoxelAPIImpl;
class MoxelAPIListener;
class MoxelAPIRealTimeListener;
class NetworkAccessManager;
class QTimer;
class ResourcesMonitor;
class Settings;
class ShapeModel;
class WhiteboardPage;
class WhiteboardTool;
class EraseTool;
class ImageModel;
class MoveTool;

// The drawing surface of one open board: owns the board's shape items (keyed by their id), the
// current tool and the pen's eraser, the drawing settings the toolbars show, the selection state,
// the stack of saved pages, the pooled drawing surfaces and the engine object (MoxelAPIImpl)
// through which every change of the board is reported to its listeners. GUI thread only.
//
// Input: mouse, touch and the pen's eraser reach the current tool with a touch point number (the
// mouse and the eraser 0, fingers a small number of their own, 255 none). Shape items are children
// of the canvas; they leave it with deleteLater.
class WhiteboardCanvas : public QQuickItem, public RealTimeCommandTarget, public ToolHost
{
    Q_OBJECT
    Q_PROPERTY(MoxelTypes::ShapeType currentShape READ currentShape WRITE setCurrentShape NOTIFY currentShapeChanged)
    Q_PROPERTY(double smoothFactor READ smoothFactor WRITE setSmoothFactor NOTIFY smoothFactorChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor NOTIFY brushColorChanged)
    Q_PROPERTY(bool blurContour READ blurContour WRITE setBlurContour NOTIFY blurContourChanged)
    Q_PROPERTY(QString dumpFolder READ dumpFolder WRITE setDumpFolder NOTIFY dumpFolderChanged)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent NOTIFY transparentChanged)
    Q_PROPERTY(IShape* item READ item NOTIFY itemCompleted)
    Q_PROPERTY(int minThickness READ minThickness NOTIFY minThicknessChanged)
    Q_PROPERTY(int maxThickness READ maxThickness NOTIFY maxThicknessChanged)
    Q_PROPERTY(bool flickable READ flickable NOTIFY flickableChanged)
    Q_PROPERTY(QSizeF visibleAreaSize READ visibleAreaSize WRITE setVisibleAreaSize NOTIFY visibleAreaChanged)
    Q_PROPERTY(QPointF visibleAreaPos READ visibleAreaPos WRITE setVisibleAreaPos NOTIFY visibleAreaChanged)
    Q_PROPERTY(bool textEditorActive READ textEditorActive WRITE setTextEditorActive NOTIFY textEditorActiveChanged)
    Q_PROPERTY(bool touchMode READ touchMode WRITE setTouchMode NOTIFY touchModeChanged)
    Q_PROPERTY(bool touchActions READ touchActions WRITE setTouchActions NOTIFY touchActionsChanged)
    Q_PROPERTY(bool eraserMode READ eraserMode WRITE setEraserMode NOTIFY eraserModeChanged)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY hasSelectedChanged)
    Q_PROPERTY(bool undoEnabled READ undoEnabled WRITE setUndoEnabled NOTIFY undoEnabledChanged)
    Q_PROPERTY(bool redoEnabled READ redoEnabled WRITE setRedoEnabled NOTIFY redoEnabledChanged)
    Q_PROPERTY(bool actionInProgress READ actionInProgress WRITE setActionInProgress NOTIFY actionInProgressChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectingChanged)
    Q_PROPERTY(bool showResourceMonitor READ showResourceMonitor WRITE setShowResourceMonitor NOTIFY showResourceMonitorChanged)

public:
    static constexpr int longPressInterval = 800;
    static constexpr double longPressTolerance = 3.0;
    // Remote drawings one hub may have open at once on a board: ten fingers each of a few hubs
    // sharing one channel fit; a peer that opens more is refused until some end. All hubs
    // together may have maxRemoteDrawings open. Only open drawings count: a refused start holds
    // no place.
    static constexpr int maxRemoteDrawingsPerPeer = 32;
    static constexpr int maxRemoteDrawings = 256;

    explicit WhiteboardCanvas(QQuickItem* parent = nullptr);
    ~WhiteboardCanvas() override;

    // Settings and drawing style.
    MoxelTypes::ShapeType currentShape() const override { return m_currentShape; }
    Q_INVOKABLE void setCurrentShape(MoxelTypes::ShapeType type);
    double smoothFactor() const { return m_smoothFactor; }
    Q_INVOKABLE void setSmoothFactor(double factor);
    int smoothStretchSize() const { return m_smoothStretchSize; }
    Q_INVOKABLE void setSmoothStretchSize(int size) { m_smoothStretchSize = size; }
    int smoothBackwardMatch() const { return m_smoothBackwardMatch; }
    Q_INVOKABLE void setSmoothBackwardMatch(int match) { m_smoothBackwardMatch = match; }
    int lineWidth() const { return m_lineWidth; }
    Q_INVOKABLE void setLineWidth(int width);
    Q_INVOKABLE QColor lineColor() const { return m_lineColor; }
    Q_INVOKABLE void setLineColor(const QColor& color);
    Q_INVOKABLE QColor brushColor() const { return m_brushColor; }
    Q_INVOKABLE void setBrushColor(const QColor& color);
    bool blurContour() const { return m_blurContour; }
    void setBlurContour(bool blur);
    QString dumpFolder() const;
    void setDumpFolder(const QString& path);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    QColor backgroundColor() const { return m_backgroundColor; }
    IShape* item() const;
    int minThickness() const { return 2; }
    int maxThickness() const { return 18; }
    bool flickable() const { return m_flickable; }
    QSizeF visibleAreaSize() const { return m_visibleAreaSize; }
    void setVisibleAreaSize(const QSizeF& size);
    QPointF visibleAreaPos() const { return m_visibleAreaPos; }
    void setVisibleAreaPos(const QPointF& pos);
    bool textEditorActive() const { return m_textEditorActive; }
    void setTextEditorActive(bool active);
    bool touchMode() const { return m_touchMode; }
    bool touchActions() const { return m_touchActions; }
    bool eraserMode() const { return m_eraserMode; }
    bool hasSelected() const { return m_selection->hasSelected(); }
    Q_INVOKABLE bool undoEnabled() const { return m_undoEnabled; }
    void setUndoEnabled(bool enabled);
    Q_INVOKABLE bool redoEnabled() const { return m_redoEnabled; }
    void setRedoEnabled(bool enabled);
    bool actionInProgress() const { return m_actions->inProgress(); }
    // One more (one fewer) action under way that no engine listener hears of: the canvas
    // manager's holds.
    void setActionInProgress(bool inProgress) { m_actions->set(inProgress); }
    Q_INVOKABLE bool selecting() const { return m_selecting; }
    void setSelecting(bool selecting) override;
    bool showResourceMonitor() const { return m_showResourceMonitor; }
    void setShowResourceMonitor(bool show);
    quint16 fingers() const override { return m_fingers; }
    void setFingers(quint16 fingers) { m_fingers = fingers; }
    double pageScale() const { return m_pageScale; }

    // Tools and input.
    Q_INVOKABLE bool isToolSelected() const { return m_currentShape != MoxelTypes::None; }
    Q_INVOKABLE bool currentSelectionInProgress() const;
    Q_INVOKABLE void clearCurrentDrawing() { m_tools->resetCurrent(); }
    WhiteboardTool* currentTool() const { return m_tools->current(); }
    EraseTool* eraserTool() const { return m_tools->eraser(); }
    QTimer* longPressTimer() const { return m_input->longPressTimer(); }

    // The registry.
    Q_INVOKABLE void addShape(IShape* shape, bool notify = true) override;
    Q_INVOKABLE void deleteItem(IShape* shape, bool notify = true) override;
    Q_INVOKABLE void clean(bool notify = true);
    Q_INVOKABLE void cleanSelection() { emit removeSelection(); }
    Q_INVOKABLE IShape* getShape(const QString& id) const { return getShape(QUuid(id)); }
    IShape* getShape(const QUuid& id) const { return m_shapes.value(id, nullptr); }
    Q_INVOKABLE int getShapesNumber() const { return m_shapes.size(); }
    const QMap<QUuid, IShape*>& shapes() const { return m_shapes; }
    // Where the shapes are drawn: at rest through the board cache, held above it.
    BoardLayers* layers() const { return m_layers.get(); }
    // Whether shape is the item the registry lists under its id. Told by the pointer: a shape
    // taken off the board, even one being destroyed, is not looked at.
    bool holds(const IShape* shape) const override;
    void addShapeFromModel(ShapeModel* model, bool notify, bool visible) override;
    // The service deleted the item: its shape goes, and a live deletion of it that comes later is
    // dropped (the record may be back by then).
    void deleteItemById(const QByteArray& externalId);
    void deleteItemByUuid(const QUuid& id, bool notify);
    void removeShapes(const QList<IShape*>& shapes, bool notify) override;
    void removeAllShapes();
    void replaceShape(const QUuid& id, IShape* newItem);
    IShape* findShape(const QByteArray& id) const;
    IShape* findShapeByExternalId(const QByteArray& externalId) const;
    ShapeModel* getShapeModel(const QUuid& id) const override;
    void showAllShapes();
    QList<IShape*> shapesInRect(const QRectF& rect, bool excludeMedia) const override
    {
        return m_queries->shapesInRect(rect, excludeMedia);
    }
    void selectInRect(const QRectF& rect, bool excludeMedia) override { m_queries->selectInRect(rect, excludeMedia); }
    void eraseInRect(const QRectF& rect) override { m_queries->eraseInRect(rect); }
    QRectF shapesBoundingRect(const QStringList& ids) const { return m_queries->shapesBoundingRect(ids); }
    QSizeF defaultMediaSize(double width, double height) const;
    Q_INVOKABLE IShape* nextShapeInDepth(IShape* pressedShape, const QPointF& relativePos) const
    {
        return _worksOn(pressedShape) ? m_queries->nextShapeInDepth(pressedShape, relativePos) : nullptr;
    }
    // Depth: the shape goes above (below) every other shape of the board. Its stacking order is
    // its creation date, which is stored with it: reported as a property update.
    Q_INVOKABLE void bringToFront(IShape* shape) { m_queries->bringToFront(shape); }
    Q_INVOKABLE void sendToBack(IShape* shape) { m_queries->sendToBack(shape); }
    // The local user gave a shape of the board a new line colour, fill or line width: reported to
    // be stored, which brings it to the other hubs too (no live command carries a style).
    void reportRestyled(IShape* shape) override;

    // Selection, pressed shapes, rubbish bin. A shape that is not on the board (or the selection
    // group) is refused here, as by every entry point below that QML calls with a shape: the
    // items laid over a shape may still call as it leaves the board or is destroyed.
    Q_INVOKABLE void shapeClicked(IShape* shape)
    {
        if (_worksOn(shape))
            m_selection->pressed(shape);
    }
    Q_INVOKABLE void shapeReleased(IShape* shape)
    {
        if (_worksOn(shape))
            m_selection->released(shape);
    }
    Q_INVOKABLE QQuickItem* rubbishBin() const { return m_selection->rubbishBin(); }
    Q_INVOKABLE void setRubbishBin(QQuickItem* rubbishBin) { m_selection->setRubbishBin(rubbishBin); }
    Q_INVOKABLE bool shapeOverRubbishBin(IShape* shape, const QPointF& point)
    {
        return _worksOn(shape) && m_selection->overRubbishBin(shape, point);
    }
    const QSet<IShape*>& selectedShapes() const { return m_selection->selected(); }

    // Pages.
    Q_INVOKABLE void newPage() { m_pages->save(); }
    Q_INVOKABLE void reloadPage() { m_pages->restore(); }
    int pageCount() const { return m_pages->count(); }
    WhiteboardPage* lastPage() const { return m_pages->last(); }

    // Drawing surfaces, click-through.
    Q_INVOKABLE void createCanvasSurface(int numSurfaces = 0) { m_surfaces->create(numSurfaces); }
    // Part of the interface QML may call; the drawing surfaces need no such step, so they change
    // nothing.
    Q_INVOKABLE void standUpSurface() {}
    Q_INVOKABLE void setSurfaceReady() {}
    IShape* takeCanvasSurface() override { return m_surfaces->take(); }
    void returnCanvasSurface(IShape* surface) override { m_surfaces->giveBack(surface); }
    int pooledSurfaces() const { return m_surfaces->pooled(); }
    // Lets pointer input pass through the canvas's window to what lies below, and back.
    Q_INVOKABLE void clickThrough(bool transparent);
    bool isClickThrough() const { return m_clickThrough; }

    // The engine and its listeners.
    MoxelAPIImpl* engine() const { return m_engine; }
    void setApiListener(MoxelAPIListener* listener);
    void removeApiListener(QObject* listener);
    // The board's live-command codec (a MoxelAPIRealTimeListener): the tools' live drawing goes
    // to its onShapeStart, onShapeUpdated, onShapeEnded and onShapeReset slots, and a deletion
    // made here sends its sendUnlock and sendDelete. Null detaches it.
    void setRealTimeListener(QObject* listener);
    QObject* realTimeListener() const { return m_realTimeListener; }
    void setLoading(bool loading) { m_loading = loading; }
    bool isLoading() const override { return m_loading; }

    // Shapes other hubs draw live, one remote tool each, keyed by the shape's id. origin names the
    // hub when the channel knows it; at most maxRemoteDrawingsPerPeer are open per origin.
    bool startDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position, const QColor& lineColor,
                      int lineWidth, const QColor& brushColor, const QString& origin = QString()) override
    {
        return m_remoteDrawings->start(id, type, position, lineColor, lineWidth, brushColor, origin);
    }
    void updateDrawing(const QString& id, MoxelTypes::ShapeType, const QPointF& position) override
    {
        m_remoteDrawings->update(id, position);
    }
    void endDrawing(const QString& id, MoxelTypes::ShapeType, const QPointF& position, bool notify = false) override
    {
        m_remoteDrawings->end(id, position, notify);
    }
    void resetDrawing(const QString& id, MoxelTypes::ShapeType) override { m_remoteDrawings->reset(id); }
    bool isDrawingOpen(const QString& id) const override { return m_remoteDrawings->isOpen(id); }
    // The drawings the hub hubId left unfinished: kept, and stored from here.
    void endRemoteDrawingsOf(const QString& hubId) { m_remoteDrawings->endAllOf(hubId); }
    int remoteDrawingCount() const { return m_remoteDrawings->count(); }

public slots:
    void onShapeClicked(IShape* item);
    void onSelectionChanged(GroupedShape* selection) { m_selection->groupChanged(selection); }
    void onLongPressed() { m_input->longPressed(); }
    void onShapeStateChanged();
    void onParentChanged();
    // An action of the canvas's own starts or ends (a tool's gesture, a picture placed, a lock):
    // undo and redo stay locked while any is under way.
    void onActionStarted() { m_actions->started(); }
    void onActionEnded() { m_actions->ended(); }
    void setTouchMode(bool touchMode);
    void setTouchActions(bool touchActions);
    void setEraserMode(bool eraserMode);

signals:
    void showResourceMonitorChanged();
    void itemCompleted(IShape* shape);
    void screenCaptured(QString filePath, bool done);
    void smoothFactorChanged();
    void lineColorChanged();
    void brushColorChanged();
    void lineWidthChanged();
    void currentShapeChanged();
    void currentTransformChanged();
    void blurContourChanged();
    void dumpFolderChanged();
    void transparentChanged();
    void removeSelection();
    void maxThicknessChanged();
    void minThicknessChanged();
    void flickableChanged(IShape* clickedShape);
    void longPressStarted(QPointF longPressPoint);
    void captureFinished();
    void visibleAreaChanged();
    void pressEvent(QPoint pos);
    void releaseEvent(QPoint pos);
    void selectionChanged(int count);
    void openRubbishBin();
    void closeRubbishBin();
    void textEditorActiveChanged();
    // Another hub deleted the shape (its live command), shown here or not: that hub sees to its
    // record, and a change of it made here that waits for one goes.
    void shapeDeletedElsewhere(QUuid id);
    void touchModeChanged();
    void touchActionsChanged();
    void eraserModeChanged();
    void hasSelectedChanged();
    void surfaceReady();
    void surfaceTimerFired();
    void exportToPDFCompleted(QString filePath);
    void exportToPDFFailed();
    void exportToPDFCanceled();
    void loadImageFinished(QByteArray id);
    void touchEventMeasure(double eps);
    void cpuUsage(double percent);
    void cpuProcessUsage(double percent);
    void memoryProcessUsage(int usage);
    void memoryWarning(bool warning);
    void undoEnabledChanged();
    void redoEnabledChanged();
    void exportedAsImage(QString filePath, QString identifier);
    void actionInProgressChanged();
    void selectingChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { m_input->mousePress(event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_input->mouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_input->mouseRelease(event); }
    void touchEvent(QTouchEvent* event) override { m_input->touch(event); }
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

private:
    // The canvas's parts: each does one share of its work, through its public face and the few
    // private steps below.
    friend class CanvasInput;
    friend class CanvasSelection;
    friend class IncomingPictures;
    friend class LiveEdits;
    friend class SavedPages;
    friend class ServiceUpdates;
    friend class ShapeQueries;

    // What only the tools ask of the canvas (ToolHost).
    QQuickItem* boardItem() override { return this; }
    DrawingStyle drawingStyle() const override;
    QRectF visibleArea() const override { return QRectF(m_visibleAreaPos, m_visibleAreaSize); }
    bool closeTextEditor() override;

    void _switchTouchModeOn();
    // The visible area moved or changed size: the shapes repaint, the drawing surfaces follow.
    void _visibleAreaMoved();
    // addShape; with announced, itemCompleted went out for the item already (a picture's frame,
    // shown while its file is read) and does not again.
    void _addShape(IShape* shape, bool notify, bool announced);
    // Takes the item off the registry: connections to the canvas cut, hidden, deleted later.
    // The shape leaves the registry and the canvas's bookkeeping, and is deleted later.
    // unlockSent: the caller tells the other hubs it is let go.
    void _release(IShape* shape, bool unlockSent = false);
    // The bookkeeping of _release alone: the caller sees to the item. A hold this hub had on it
    // ends (the other hubs are told, unless unlockSent), and so does its editing.
    void _forget(IShape* shape, bool unlockSent = false);
    // Whether a shape handed in by QML is one the canvas works on: listed on the board, or the
    // selection group. By the pointer alone.
    bool _worksOn(const IShape* shape) const;
    void _sendUnlockAndDelete(const QByteArray& id);
    // A listed shape's state changed: the selection follows, and a hold that ended lets the update
    // that waited for it go.
    void _shapeStateChanged(IShape* shape);
    void _holdMayHaveEnded(IShape* shape);
    void _readSettings();

    // The shapes under a rectangle and the depth moves.
    std::unique_ptr<ShapeQueries> m_queries;
    // The pooled drawing surfaces of pen strokes.
    std::unique_ptr<PenSurfaces> m_surfaces;
    // The shapes held down, the rubbish bin and the shapes marked selected.
    std::unique_ptr<CanvasSelection> m_selection;
    // The stack of saved pages.
    std::unique_ptr<SavedPages> m_pages;
    // The current tool and the eraser tool.
    std::unique_ptr<CanvasTools> m_tools;
    // Pointer input to the tools, with the long press.
    std::unique_ptr<CanvasInput> m_input;
    // The exports, their exporters and the desktop capture's thread.
    std::unique_ptr<CanvasExports> m_exports;
    // Pictures and documents on their way onto the board.
    std::unique_ptr<IncomingPictures> m_pictures;
    // The shapes other hubs draw live, a remote tool each.
    std::unique_ptr<RemoteDrawings> m_remoteDrawings;
    // Live edits sent to and applied from other hubs, with the locks this hub holds.
    std::unique_ptr<LiveEdits> m_liveEdits;
    // The service's item updates and deletions.
    std::unique_ptr<ServiceUpdates> m_serviceUpdates;
    // The user actions under way, which hold undo and redo.
    std::unique_ptr<ActionCounter> m_actions;
    // The stored shapes through the board cache, the ones being worked on above it.
    std::unique_ptr<BoardLayers> m_layers;
    // Deletes the shapes of a board left behind, a slice at a time.
    ShapeDisposal* m_disposal;
    MoxelTypes::ShapeType m_currentShape = MoxelTypes::Pen;
    QMap<QUuid, IShape*> m_shapes;
    mutable ShapeIndex m_index;
    // The shapes by their external id as last read: a hit is checked against the shape, a miss
    // reads the board again (an id is given to a shape in many places, which tell no one).
    mutable QHash<QByteArray, QPointer<IShape>> m_byExternalId;
    double m_smoothFactor = 0.9;
    int m_smoothStretchSize = 10;
    int m_smoothBackwardMatch = 2;
    QColor m_lineColor = Qt::black;
    int m_lineWidth = 6;
    QColor m_brushColor = Qt::transparent;
    bool m_blurContour = false;
    Settings* m_settings = nullptr;
    bool m_transparent = false;
    QColor m_backgroundColor = Qt::white;
    double m_pageScale = double(0.1f);
    MoxelAPIImpl* m_engine = nullptr;
    bool m_flickable = true;
    QSizeF m_visibleAreaSize;
    QPointF m_visibleAreaPos;
    ResourcesMonitor* m_resourceMonitor = nullptr;
    bool m_showResourceMonitor = false;
    bool m_textEditorActive = false;
    QPointer<QObject> m_realTimeListener;
    NetworkAccessManager* m_networkAccessManager = nullptr;
    bool m_touchMode = true;
    bool m_touchActions = true;
    bool m_eraserMode = false;
    quint16 m_fingers = 10;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
    bool m_selecting = false;
    bool m_loading = false;
    // Click-through: whether it is on, and the window flags it found on the way in.
    bool m_clickThrough = false;
    Qt::WindowFlags m_savedWindowFlags;
    QPointer<QWindow> m_clickThroughWindow;
    bool m_palmTouchLogged = false;

    // ---- pictures, office documents, export and snapshots ---------------------------------------
public:
    // The wait before a snapshot grabs the window, so that the menu that asked for it is gone.
    static constexpr int snapshotDelayMs = 500;

    // Pictures named by address are fetched through this downloader (not owned; without one
    // they are refused with a log line). Board synchronisation hands it in.
    void setPictureDownloader(PictureDownloader* downloader) { m_pictures->setPictureDownloader(downloader); }

    // A picture from a local file or from the service's file host, placed at position (relative
    // to the visible area; its centre there with centerAtPosition). It shows as a 200 x 200 frame
    // at once and takes its fitted size once read; undo and redo stay locked meanwhile.
    Q_INVOKABLE void addImage(const QUrl& target, const QPointF& position = QPointF(), bool centerAtPosition = false)
    {
        m_pictures->addImage(target, position, centerAtPosition);
    }
    // An office document from a local file, 800 x 600 fitted to the view.
    Q_INVOKABLE void addOfficeDocument(const QUrl& target, const QPointF& position = QPointF(),
                                       bool centerAtPosition = false)
    {
        m_pictures->addOfficeDocument(target, position, centerAtPosition);
    }
    Q_INVOKABLE QUrl picturesLocation() const;
    // Removes a picture that is still being read or downloaded. Nothing was stored yet, so the
    // service hears nothing of it.
    Q_INVOKABLE void cancelPicture(IShape* shape) { m_pictures->cancelPicture(shape); }
    bool isPicturePending(const IShape* shape) const { return m_pictures->isPicturePending(shape); }
    // Whether another hub's or a stored picture is still downloading under id or externalId; an
    // update of it is held (updateItemWithInfo) until it has arrived.
    bool isPictureOnItsWay(const QUuid& id, const QByteArray& externalId) const
    {
        return m_pictures->isPictureOnItsWay(id, externalId);
    }
    int pendingPictureCount() const { return m_pictures->pendingPictureCount(); }
    // A stored picture whose model board synchronisation built: from the picture cache, or
    // downloaded first. The canvas owns model from this call on. loadImageFinished follows in
    // every case, also when the picture is deleted meanwhile (it is then never added).
    void addImageByModelWithUrl(ImageModel* model, bool markPersisting, bool visible)
    {
        m_pictures->addImageByModelWithUrl(model, markPersisting, visible);
    }
    // Gives the picture of model the file at path: reloads the item that shows it, or adds a new
    // item in its place. The canvas owns model from this call on.
    void createOrUpdateImageModel(ImageModel* model, const QString& path, bool visible)
    {
        m_pictures->createOrUpdateImageModel(model, path, visible);
    }

    // A PNG of the window's content after snapshotDelayMs, grabbed on the GUI thread; the wait
    // ends with the canvas. screenCaptured(path, saved) follows unless the canvas went.
    Q_INVOKABLE void saveSnapshot(const QUrl& target) { m_exports->saveSnapshot(target); }
    // The pictures in source as PDF pages, or the board itself when source is empty.
    Q_INVOKABLE void saveAsPDF(const QUrl& target, const QStringList& source) { m_exports->saveAsPDF(target, source); }
    Q_INVOKABLE void cancelExportToPDF() { m_exports->cancelExportToPDF(); }
    // The board as a PNG of targetSize pixels; without a target, a file of the private temporary
    // folder whose name ends with identifier. exportedAsImage follows, with an empty path on
    // failure.
    Q_INVOKABLE void saveAsImage(const QSize& targetSize, const QString& identifier = QString(),
                                 const QUrl& target = QUrl())
    {
        m_exports->saveAsImage(targetSize, identifier, target);
    }
    // Captures the desktop on the screenshot thread and places it on the board.
    Q_INVOKABLE void attachDesktopScreenshot() { m_exports->attachDesktopScreenshot(); }
    PDFExporter* pdfExporter() const { return m_exports->pdfExporter(); }
    ImageExporter* imageExporter() const { return m_exports->imageExporter(); }

public slots:
    void onPDFExportCompleted(QString filePath);
    void onPDFExportFailed();
    void onPDFExportCanceled();
    void onCaptureDesktopFinish(bool result, QString filePath) { m_exports->desktopCaptured(result, filePath); }

    // ---- live edits between hubs and the service's item updates ----------------------------
public:
    // What the local user's manipulation sends to the other hubs through the live-command codec
    // (each does nothing without one). A selection group sends its members' ids. Only for a shape
    // on the board or the selection group: nothing is sent of a shape that has left the board.
    Q_INVOKABLE void updatePosition(IShape* shape, int x = 0, int y = 0)
    {
        if (_worksOn(shape))
            m_liveEdits->updatePosition(shape, x, y);
    }
    Q_INVOKABLE void endUpdatePosition(IShape* shape)
    {
        if (_worksOn(shape))
            m_liveEdits->endUpdatePosition(shape);
    }
    Q_INVOKABLE void updateSize(IShape* shape)
    {
        if (_worksOn(shape))
            m_liveEdits->updateSize(shape);
    }
    Q_INVOKABLE void updateTransformation(IShape* shape)
    {
        if (_worksOn(shape))
            m_liveEdits->updateTransformation(shape);
    }
    Q_INVOKABLE void endTransformation(IShape* shape)
    {
        if (_worksOn(shape))
            m_liveEdits->endTransformation(shape);
    }
    Q_INVOKABLE void updateText(IShape* shape, const QString& text)
    {
        if (_worksOn(shape))
            m_liveEdits->updateText(shape, text);
    }
    // A lock counts as a user action until its unlock (undo and redo stay locked meanwhile). A
    // shape's own lock ends when the shape leaves the board, so the unlock of a shape that has
    // left has nothing left to do.
    Q_INVOKABLE void lock(IShape* shape)
    {
        if (_worksOn(shape))
            m_liveEdits->lock(shape);
    }
    Q_INVOKABLE void unlock(IShape* shape)
    {
        if (_worksOn(shape))
            m_liveEdits->unlock(shape);
    }
    // Locks sent and not yet released: each holds one count of the action counter.
    int heldLockCount() const { return m_liveEdits->heldLockCount(); }
    // The hub is about to leave the board: a drawing in progress here is dropped (its reset sent),
    // the selection gives its shapes back, and every lock held is released to the other hubs, while
    // they can still hear this hub; a box made here that holds nothing yet, never stored, is
    // deleted for them.
    void letGo();

    // Another hub's manipulation, applied without reporting it for storage. Only shapes of this
    // board are touched; moves and turns only while the other hub holds the shape (Locked).
    void applyPosition(const QString& id, MoxelTypes::ShapeType, const QPointF& position) override
    {
        m_liveEdits->applyPosition(id, position);
    }
    void applyPositionMultiple(const QStringList& ids, MoxelTypes::ShapeType, const QPointF& delta) override
    {
        m_liveEdits->applyPositionMultiple(ids, delta);
    }
    void applyEndPosition(const QString& id, MoxelTypes::ShapeType, const QPointF& position) override
    {
        m_liveEdits->applyEndPosition(id, position);
    }
    void applyEndPositionMultiple(const QStringList& ids, MoxelTypes::ShapeType) override
    {
        m_liveEdits->applyEndPositionMultiple(ids);
    }
    void applySize(const QString& id, MoxelTypes::ShapeType, const QSizeF& size) override
    {
        m_liveEdits->applySize(id, size);
    }
    void applyTransformation(const QString& id, MoxelTypes::ShapeType, float rotation, float scale) override
    {
        m_liveEdits->applyTransformation(id, rotation, scale);
    }
    void applyEndTransformation(const QString& id, MoxelTypes::ShapeType, float rotation, float scale) override
    {
        m_liveEdits->applyEndTransformation(id, rotation, scale);
    }
    void applyText(const QString& id, MoxelTypes::ShapeType, const QString& text) override
    {
        m_liveEdits->applyText(id, text);
    }
    void applyLock(const QString& id) override { m_liveEdits->applyLock(id); }
    void applyLockMultiple(const QStringList& ids) override;
    void applyUnlock(const QString& id) override { m_liveEdits->applyUnlock(id); }
    void applyUnlockMultiple(const QStringList& ids) override;
    void applyDelete(const QUuid& id, bool notify) override;
    // The service's id of a shape another hub drew: set once, on a shape this hub did not store.
    void applyExternalId(const QString& id, const QString& externalId) override
    {
        m_liveEdits->applyExternalId(id, externalId);
    }
    // A picture or an office document another hub added (and stores itself): shown under its id at
    // the given place and size, never reported for storage. An id already on the board, or whose
    // picture is still on its way, is refused. A picture comes only through the picture
    // downloader; deleted by that hub while it downloads, it never shows.
    void addImage(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                  const QString& externalId, qint64 creationTs) override
    {
        m_pictures->addAnnouncedImage(id, url, position, size, externalId, creationTs);
    }
    void addOfficeDocument(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                           const QString& externalId, qint64 creationTs) override
    {
        m_pictures->addAnnouncedDocument(id, url, position, size, externalId, creationTs);
    }
    // A newer stored version of a shape on the board replaces it; the canvas owns model.
    void applyShapeModel(ShapeModel* model) override { m_serviceUpdates->applyShapeModel(model); }

    // The service's item updates and deletions that come while a board loads, and the updates of
    // records this hub is still writing, are held by the canvas manager, in this board's one queue
    // of held updates (heldUpdates(), which also holds what waits here: an update of a shape the
    // local user holds, the geometry for a picture on its way). removeAllShapes drops it whole, as
    // the visit ends; when the load ends what it held passes the manager's own rules (this hub's
    // overlapping writes, its own shapes still awaiting their answer, items not shown yet).
    HeldUpdates& heldUpdates() { return m_serviceUpdates->held(); }

    // A stored item's version: replaces the shape (a picture is moved in place), unless the shape
    // shows that version already (its modification date) or the local user holds it.
    void updateItemWithInfo(const QString& externalId, const QJsonDocument& item, qint64 lastModificationTs);
    // Called when a picture has loaded: the geometry an update brought meanwhile goes to its model.
    void applyPendingImageGeometry(ShapeModel* pictureModel, bool* applied, bool* deleted)
    {
        m_serviceUpdates->applyPendingImageGeometry(pictureModel, applied, deleted);
    }
    bool hasPendingImageGeometry(const QString& externalId) const
    {
        return m_serviceUpdates->hasPendingImageGeometry(externalId);
    }

private:
    // Whether a shape may follow another hub's commands: on the board and not the local selection.
    IShape* _remoteTarget(const QString& id) const;
};
