#pragma once

#include "whiteboard/items/ShapeResize.h"
#include "whiteboard/items/ShapeTransform.h"
#include "whiteboard/painters/ShapeDrawData.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeProperties.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>

class ItemPainter;
class ShapeModel;

// The interface every shape on a board offers the canvas, the tools, the engine API and QML:
// identity, colours, state, gestures, hit testing and group membership. Finished changes are
// reported through its signals. IShape itself has no model and draws nothing; Shape<Model> gives
// it a model and the concrete items their painter.
//
// Drawing: an item draws through the painter its class makes (createItemPainter). A change of what
// it draws marks the item for synchronisation; before the next frame (updatePolish, GUI thread)
// the item copies what it draws (drawData) and the painter tessellates that copy; the render thread
// then only takes the finished geometry (updatePaintNode). While a board loads, the tessellation of
// many items can run on workers instead (prepareSynchronize).
class IShape : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(MoxelTypes::ShapeType type READ type NOTIFY typeChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(bool createByUser READ createByUser WRITE setCreateByUser)
    Q_PROPERTY(MoxelTypes::ShapeState currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(bool editing READ isEditing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(double minRotation READ minRotation NOTIFY minRotationChanged)
    Q_PROPERTY(double maxRotation READ maxRotation NOTIFY maxRotationChanged)
    Q_PROPERTY(double uploadingPercent READ uploadingPercent WRITE setUploadingPercent NOTIFY uploadingPercentChanged)
    Q_PROPERTY(double downloadingPercent READ downloadingPercent WRITE setDownloadingPercent NOTIFY downloadingPercentChanged)

public:
    explicit IShape(QQuickItem* parent = nullptr);
    ~IShape() override;

    virtual void addPoint(const QPointF& point);
    // Finishes the shape; shapeEnded follows (at once here, later for pen strokes).
    virtual void endShape();
    virtual void attachPenSurface(IShape* surface);
    virtual IShape* takePenSurface();
    Q_INVOKABLE virtual QByteArray id() const;
    virtual void setId(const QByteArray& id);
    Q_INVOKABLE virtual QByteArray externalId() const;
    virtual void setExternalId(const QByteArray& id);
    virtual MoxelTypes::ShapeType type() const;
    virtual bool createByUser() const;
    virtual void setCreateByUser(bool byUser);
    virtual void smoothing(double factor, int stretchSize, int backwardMatch);
    virtual QColor lineColor() const;
    virtual int lineColorRgba() const;
    virtual void setLineColor(const QColor& color);
    virtual int lineWidth() const;
    virtual void setLineWidth(int width);
    virtual QColor brushColor() const;
    virtual int brushColorRgba() const;
    virtual void setBrushColor(const QColor& color);
    Q_INVOKABLE virtual int alphaLevel() const;
    Q_INVOKABLE virtual void setAlphaLevel(int alpha);
    virtual ShapeModel* model() const;
    virtual ShapeProperties properties() const;
    virtual void setCurrentState(int state);
    virtual MoxelTypes::ShapeState currentState() const;
    // An editor laid over the shape works on it (a text box's text being written): whatever its
    // state, the shape is not at rest meanwhile. The editor says so before it takes the focus.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    Q_INVOKABLE virtual void setUploadingPercent(double percent);
    Q_INVOKABLE virtual void setDownloadingPercent(double percent);
    Q_INVOKABLE virtual double uploadingPercent() const;
    Q_INVOKABLE virtual double downloadingPercent() const;
    virtual double minRotation() const;
    virtual double maxRotation() const;
    virtual bool blurContour() const;
    virtual void setBlurContour(bool blur);
    Q_INVOKABLE virtual bool pinchEnabled() const;
    Q_INVOKABLE virtual void pinchFinished(double scale, double rotation, bool notifyPersistence);
    Q_INVOKABLE void pinchFinished(double scale, double rotation) { pinchFinished(scale, rotation, true); }
    Q_INVOKABLE virtual void dragFinished(const QPointF& position, bool notifyPersistence);
    Q_INVOKABLE void dragFinished(const QPointF& position) { dragFinished(position, true); }
    virtual void markSaved();
    virtual void markDrawn();
    // Becomes a member of the selection group: state Grouped, same place on screen, the group as
    // parent item.
    virtual void joinGroup(QQuickItem* group);
    // Back on the canvas, at the model's place.
    virtual void leaveGroup(QQuickItem* canvas);
    virtual QRectF sceneRect() const;
    virtual void createDefaultModel();
    virtual void connectModel();
    // Position and size go to the model, whose change signals move the item. They hide
    // QQuickItem's setters of the same names: through IShape the model always leads.
    virtual void setPosition(const QPointF& position);
    virtual void setX(double x);
    virtual void setY(double y);
    // The stacking order: the creation date.
    virtual void setDepth(double depth);
    virtual void setSize(const QSizeF& size);
    virtual void setWidth(double width);
    virtual void setHeight(double height);
    virtual void setSurface(QObject* surface);
    virtual QObject* surface() const;
    virtual bool isValid() const;
    Q_INVOKABLE virtual bool hasContent() const;
    Q_INVOKABLE virtual QString text() const;
    Q_INVOKABLE virtual void setText(const QString& text, bool notifyPersistence);
    // point in the item's own coordinates; width -1 asks for the default probe.
    Q_INVOKABLE virtual bool isInHitArea(const QPointF& point, int width);
    Q_INVOKABLE bool isInHitArea(const QPointF& point) { return isInHitArea(point, -1); }
    Q_INVOKABLE virtual void setCreationDate(double date);
    Q_INVOKABLE virtual void setModificationDate(double date);
    virtual void markRemoved();
    // The removal marked is taken back: the shape's record stands again.
    virtual void clearRemoved();
    virtual bool isRemoved() const;
    virtual bool penDrawingEnabled() const;
    virtual void setPenDrawingEnabled(bool enabled);
    virtual void reset();
    // After a finished pinch: items whose geometry depends on the scale rebuild it.
    virtual void afterTransform();

    // The painter of this item, made on first use by createItemPainter (none for IShape itself).
    std::shared_ptr<ItemPainter> painter();
    // The painter if it was made already, else null.
    std::shared_ptr<ItemPainter> existingPainter() const;
    // What the painter copies; GUI thread.
    virtual ShapeDrawData drawData() const;
    // The tessellation of a pending synchronisation as a task that may run on any thread, or an
    // empty function when nothing is pending. The item counts as synchronised; update() after the
    // task has run shows the result.
    std::function<void()> prepareSynchronize();
    // Synchronises now, on the calling (GUI) thread, when a change is pending.
    void synchronizeNow();
    bool synchronizePending() const { return m_syncPending; }

    // GUI thread: the painter has posted word for the item (see PainterMailbox). Repaints.
    virtual void painterNotified();

signals:
    void clicked(IShape* item);
    void unlocked();
    void typeChanged();
    void currentStateChanged();
    void editingChanged();
    void pinchEnabled(bool enabled);
    void minRotationChanged();
    void maxRotationChanged();
    void updated(QString shapeId, ShapeProperties properties, bool notifyPersistence);
    void trasformed(QString shapeId, ShapeTransform properties, bool notifyPersistence);
    void multipleTrasformed(QList<QUuid> shapeIds, QList<ShapeTransform> properties, bool notifyPersistence);
    void resized(QString shapeId, ShapeResize resize, bool notifyPersistence);
    void textChanged(QString shapeId, bool notifyPersistence);
    void shapeEnded();
    void removed();
    void uploadingPercentChanged();
    void downloadingPercentChanged();

protected:
    virtual std::shared_ptr<ItemPainter> createItemPainter();
    // The work of a synchronisation: by default a copy of drawData for the painter to tessellate.
    virtual std::function<void()> synchronizeTask();
    // Marks what the item draws as changed: the painter synchronises before the next frame.
    void requestSynchronize();
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // The render thread reads the painter while the GUI thread waits; the lock makes that hand-over
    // visible to the thread checkers too.
    mutable std::mutex m_painterMutex;
    std::shared_ptr<ItemPainter> m_painter;
    bool m_painterMade = false;
    bool m_syncPending = true;
    bool m_editing = false;
};

Q_DECLARE_METATYPE(IShape*)
