#pragma once

#include <QHash>
#include <QRectF>
#include <QUuid>
#include <QVector>

class IShape;

// Where the canvas's shapes lie, for the rectangle queries of the eraser and the selection tools:
// a uniform grid of cells over each shape's turned rectangle (position, width and height cut to
// whole units, rotation), so that a query looks at the shapes near it, not at the whole board. A
// shape that moved, turned or changed size is marked dirty and placed again before the next
// query. Shapes spread over very many cells (or placed nowhere sensible) are kept in a list that
// every query looks at. The grid only narrows the search: the caller tests each candidate exactly.
class ShapeIndex
{
public:
    static constexpr double cellSide = 256.0;
    // A shape over more cells than this goes to the list every query sees.
    static constexpr qint64 maxCellsPerShape = 256;

    void insert(IShape* shape, const QUuid& key);
    void remove(IShape* shape);
    void markDirty(IShape* shape);
    void clear();
    int size() const { return m_entries.size(); }
    // The key the shape was inserted under, found by the pointer alone (nothing of the shape is
    // read); null for a shape not in the index.
    QUuid keyOf(const IShape* shape) const { return m_entries.value(const_cast<IShape*>(shape)).key; }

    // The shapes whose cells meet rect, each once, in the order of their keys (in no particular
    // order without ordered).
    QVector<IShape*> candidates(const QRectF& rect, bool ordered = true);

    // The rectangle a shape is tested with.
    static QRectF shapeRect(const IShape* shape);

private:
    struct Entry
    {
        QUuid key;
        qint64 left = 0, top = 0, right = -1, bottom = -1;
        bool oversize = false;
        bool placed = false;
        bool dirty = true;
        quint64 visit = 0;
    };

    static quint64 cellKey(qint64 x, qint64 y) { return (quint64(quint32(qint32(x))) << 32) | quint32(qint32(y)); }
    void _place(IShape* shape, Entry& entry);
    void _unplace(IShape* shape, Entry& entry);
    void _refresh();

    QHash<IShape*, Entry> m_entries;
    QHash<quint64, QVector<IShape*>> m_cells;
    QVector<IShape*> m_oversize;
    QVector<IShape*> m_dirty;
    quint64 m_visit = 0;
};
