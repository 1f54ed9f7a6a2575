#pragma once

#include "whiteboard/api/MoxelAPIListener.h"

#include <QPointer>

class NavigationPanel;

// The navigation panel's listener of the board's engine: every change of the board's content
// refreshes the panel's picture; selection, background, text editing and undo locks do not.
class MoxelApiListenerImpl : public MoxelAPIListener
{
    Q_OBJECT

public:
    explicit MoxelApiListenerImpl(NavigationPanel* panel, QObject* parent = nullptr);

    // The panel going away: nothing more reaches it.
    void forgetPanel() { m_panel.clear(); }

public slots:
    void onShapeCreated(AddShapeResult result, bool notifyPersistence) override;
    void onShapeUpdated(UpdateShapeResult result, bool notifyPersistence) override;
    void onShapeRemoved(RemoveShapeResult result, bool notifyPersistence) override;
    void onMultipleShapesRemoved(RemoveShapesResult result, bool notifyPersistence) override;
    void onShapeTransformed(TransformShapeResult result, bool notifyPersistence) override;
    void onMultipleShapesTransformed(TransformShapesResult result, bool notifyPersistence) override;
    void onShapeResized(ResizeShapeResult result, bool notifyPersistence) override;
    void onSelectionUpdated(UpdateSelectionResult result) override;
    void onCleared() override;
    void onBackgroundChanged(BackgroundChangedResult result) override;
    void onTextShapeChanged(ShapeModel* model, bool notifyPersistence) override;
    void onLockUndoRedo() override;
    void onUnlockUndoRedo() override;

private:
    void _refresh();

    QPointer<NavigationPanel> m_panel;
};
