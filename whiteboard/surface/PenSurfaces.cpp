/*
 * Keeps spare pen items in a list used as a stack: create() fills it, take() pops the last and
 * giveBack() pushes one on. A surface that is out is not in the list, so fitToView() and
 * releaseAll() pass it by.
 */
#include "whiteboard/surface/PenSurfaces.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"

PenSurfaces::PenSurfaces(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

void PenSurfaces::create(int count)
{
    for (int i = 0; i < count; ++i) {
        IShape* surface = ShapeFactory::getInstance().createItem(MoxelTypes::Pen, &m_canvas);
        if (!surface)
            break;
        surface->setPosition(m_canvas.visibleAreaPos());
        surface->setSize(m_canvas.visibleAreaSize());
        surface->setVisible(false);
        m_surfaces.append(surface);
    }
    emit m_canvas.surfaceReady();
}

IShape* PenSurfaces::take()
{
    if (m_surfaces.isEmpty())
        return nullptr;
    IShape* surface = m_surfaces.takeLast();
    surface->setVisible(true);
    return surface;
}

void PenSurfaces::giveBack(IShape* surface)
{
    if (!surface)
        return;
    surface->setVisible(false);
    m_surfaces.append(surface);
}

void PenSurfaces::fitToView()
{
    for (IShape* surface : qAsConst(m_surfaces)) {
        surface->setPosition(m_canvas.visibleAreaPos());
        surface->setSize(m_canvas.visibleAreaSize());
        surface->update();
    }
}

void PenSurfaces::releaseAll()
{
    // Deletion waits for the event loop, so a surface with a call still on the stack is not
    // destroyed under it.
    for (IShape* surface : qAsConst(m_surfaces))
        surface->deleteLater();
    m_surfaces.clear();
}
