/*
 * Turns each change of the board's content into a call of the panel's refreshImage; the results
 * and flags the slots receive are left unread, because a refresh renders the whole board anew
 * whatever changed.
 */
#include "canvas/navigation/MoxelApiListenerImpl.h"

#include "canvas/navigation/NavigationPanel.h"

MoxelApiListenerImpl::MoxelApiListenerImpl(NavigationPanel* panel, QObject* parent)
    : MoxelAPIListener(parent)
    , m_panel(panel)
{
}

void MoxelApiListenerImpl::_refresh()
{
    // Empty after forgetPanel or once the panel is destroyed. The listener is deleted with
    // deleteLater and so outlives the panel for a while; a call that arrives in between does
    // nothing.
    if (m_panel)
        m_panel->refreshImage();
}

void MoxelApiListenerImpl::onShapeCreated(AddShapeResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onShapeUpdated(UpdateShapeResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onShapeRemoved(RemoveShapeResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onMultipleShapesRemoved(RemoveShapesResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onShapeTransformed(TransformShapeResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onMultipleShapesTransformed(TransformShapesResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onShapeResized(ResizeShapeResult, bool)
{
    _refresh();
}

void MoxelApiListenerImpl::onSelectionUpdated(UpdateSelectionResult)
{
}

void MoxelApiListenerImpl::onCleared()
{
    _refresh();
}

void MoxelApiListenerImpl::onBackgroundChanged(BackgroundChangedResult)
{
}

void MoxelApiListenerImpl::onTextShapeChanged(ShapeModel*, bool)
{
}

void MoxelApiListenerImpl::onLockUndoRedo()
{
}

void MoxelApiListenerImpl::onUnlockUndoRedo()
{
}
