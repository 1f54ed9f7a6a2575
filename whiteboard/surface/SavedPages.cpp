#include "whiteboard/surface/SavedPages.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/surface/WhiteboardPage.h"

#include <QDebug>

namespace {

// The warnings are labelled with the canvas operation that asked for the page.
const char* const restoreLabel = "void WhiteboardCanvas::reloadPage()";

} // namespace

SavedPages::SavedPages(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

void SavedPages::save()
{
    m_canvas.m_tools->resetCurrent();
    auto* page = new WhiteboardPage(&m_canvas);
    page->addShapes(m_canvas.m_shapes.values());
    page->setScale(m_canvas.m_pageScale);
    page->setPosition(QPointF(0, 0));
    m_canvas.m_shapes.clear();
    m_canvas.m_index.clear();
    m_pages.append(page);
}

void SavedPages::restore()
{
    if (m_pages.isEmpty()) {
        qWarning() << restoreLabel << "There are no saved pages";
        return;
    }
    WhiteboardPage* page = m_pages.takeLast();
    if (!page) {
        qWarning() << restoreLabel << "Saved page is NULL";
        return;
    }
    for (IShape* shape : page->shapes()) {
        if (!shape) {
            qWarning() << restoreLabel << "Saved shape is NULL";
            continue;
        }
        const QUuid key(shape->id());
        if (m_canvas.m_shapes.contains(key)) {
            // The board has this shape again since the page was saved: the board's item stays, and
            // the page's twin goes instead of lingering on the canvas outside the registry.
            shape->setParentItem(nullptr);
            delete shape;
            continue;
        }
        shape->setParentItem(&m_canvas);
        shape->markDrawn();
        m_canvas.m_shapes.insert(key, shape);
        m_canvas.m_index.insert(shape, key);
    }
    page->clearShapes();
    delete page;
}

void SavedPages::deleteAll()
{
    qDeleteAll(m_pages);
    m_pages.clear();
}
