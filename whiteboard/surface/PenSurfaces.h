#pragma once

#include <QVector>

class IShape;
class WhiteboardCanvas;

// The canvas's pool of drawing surfaces: hidden pen items over the whole visible area, made
// ahead of time, on which a pen stroke shows while it is drawn (the drawing tool takes one and
// gives it back). They follow the visible area, are children of the canvas and go with it.
class PenSurfaces
{
public:
    explicit PenSurfaces(WhiteboardCanvas& canvas);

    // Makes count more surfaces (fewer when the factory makes none), then surfaceReady.
    void create(int count);
    // A surface made visible, or null when none is spare.
    IShape* take();
    void giveBack(IShape* surface);
    int pooled() const { return m_surfaces.size(); }
    // The visible area moved or changed size: every spare surface covers it again.
    void fitToView();
    // The canvas goes: the spare surfaces go later.
    void releaseAll();

private:
    WhiteboardCanvas& m_canvas;
    QVector<IShape*> m_surfaces;
};
