#pragma once

#include <QVector>

class WhiteboardCanvas;
class WhiteboardPage;

// The canvas's stack of saved pages: everything drawn so far put aside on a page (scaled down in
// the top-left corner) and the canvas's registry emptied, and the last page brought back. Local to
// the canvas: nothing is reported or sent to other hubs.
class SavedPages
{
public:
    explicit SavedPages(WhiteboardCanvas& canvas);

    void save();
    // The last page's shapes back on the canvas; a shape drawn again since the page was saved
    // keeps the board's item, and the page's twin goes.
    void restore();
    int count() const { return m_pages.size(); }
    WhiteboardPage* last() const { return m_pages.isEmpty() ? nullptr : m_pages.last(); }
    // The canvas goes: its pages with the shapes they still hold.
    void deleteAll();

private:
    WhiteboardCanvas& m_canvas;
    QVector<WhiteboardPage*> m_pages;
};
