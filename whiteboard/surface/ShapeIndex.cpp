/*
 * Narrows a rectangle query to nearby shapes by listing each shape in the grid cells its turned
 * bounds cover. Placement is lazy: insert and markDirty only queue a shape in m_dirty, and the
 * next candidates call places it through _refresh before looking anything up. Each entry remembers
 * the cell range last used, so a shape can be taken out after it has moved. The index holds bare
 * pointers and reads geometry through them, so a shape must be removed before it is deleted.
 */
#include "whiteboard/surface/ShapeIndex.h"

#include "whiteboard/Geometry.h"
#include "whiteboard/items/IShape.h"

#include <algorithm>
#include <cmath>

// A width of 100.9 counts as 100, while the position keeps its fraction. ShapeQueries tests with
// this same rectangle, so the grid and the exact test agree on a shape's extent.
QRectF ShapeIndex::shapeRect(const IShape* shape)
{
    return QRectF(shape->position(), QSizeF(int(shape->width()), int(shape->height())));
}

void ShapeIndex::insert(IShape* shape, const QUuid& key)
{
    if (!shape)
        return;
    auto found = m_entries.find(shape);
    if (found != m_entries.end()) {
        found->key = key;
        markDirty(shape);
        return;
    }
    Entry entry;
    entry.key = key;
    m_entries.insert(shape, entry);
    // Queued directly: a new entry starts out dirty, so markDirty would take it for queued already
    // and return.
    m_dirty.append(shape);
}

// Works from the stored cell range and the pointer's value; nothing of the shape is read.
void ShapeIndex::remove(IShape* shape)
{
    auto found = m_entries.find(shape);
    if (found == m_entries.end())
        return;
    _unplace(shape, *found);
    m_entries.erase(found);
    m_dirty.removeAll(shape);
}

// The flag keeps a shape in the queue once, so a hundred moves between two queries cost one
// placement. Until then it stays listed in its old cells.
void ShapeIndex::markDirty(IShape* shape)
{
    auto found = m_entries.find(shape);
    if (found == m_entries.end() || found->dirty)
        return;
    found->dirty = true;
    m_dirty.append(shape);
}

void ShapeIndex::clear()
{
    m_entries.clear();
    m_cells.clear();
    m_oversize.clear();
    m_dirty.clear();
}

void ShapeIndex::_unplace(IShape* shape, Entry& entry)
{
    if (!entry.placed)
        return;
    entry.placed = false;
    if (entry.oversize) {
        m_oversize.removeOne(shape);
        return;
    }
    for (qint64 x = entry.left; x <= entry.right; ++x) {
        for (qint64 y = entry.top; y <= entry.bottom; ++y) {
            auto cell = m_cells.find(cellKey(x, y));
            if (cell == m_cells.end())
                continue;
            cell->removeOne(shape);
            // Emptied cells are erased so that the size of m_cells is the number of occupied
            // cells, which candidates relies on.
            if (cell->isEmpty())
                m_cells.erase(cell);
        }
    }
}

void ShapeIndex::_place(IShape* shape, Entry& entry)
{
    // The margin of 1 lists a shape on both sides of a border it touches: one from x 256 to 300
    // becomes 255 to 301 and lies in columns 0 and 1.
    const QRectF bounds = rotatedRectPolygon(shapeRect(shape), shape->rotation()).boundingRect().adjusted(-1, -1, 1, 1);
    const double limit = 1e12;
    const bool finite = std::isfinite(bounds.left()) && std::isfinite(bounds.top()) && std::isfinite(bounds.right())
        && std::isfinite(bounds.bottom()) && std::abs(bounds.left()) < limit && std::abs(bounds.top()) < limit
        && std::abs(bounds.right()) < limit && std::abs(bounds.bottom()) < limit;
    entry.placed = true;
    entry.dirty = false;
    if (finite) {
        // floor, not a plain cast, which would fold -0.5 and 0.5 into the same cell 0.
        entry.left = qint64(std::floor(bounds.left() / cellSide));
        entry.top = qint64(std::floor(bounds.top() / cellSide));
        entry.right = qint64(std::floor(bounds.right() / cellSide));
        entry.bottom = qint64(std::floor(bounds.bottom() / cellSide));
    }
    // cellKey keeps 32 bits per coordinate, so larger cell numbers would collide. Example for the
    // cell limit: a 3000 by 2000 shape at (100, 100) covers 13 by 9 cells, 117, and goes into the
    // grid; one of 5000 by 4000 covers 20 by 17, 340, and goes to the oversize list.
    const bool fits = finite && std::abs(entry.left) < INT32_MAX && std::abs(entry.right) < INT32_MAX
        && std::abs(entry.top) < INT32_MAX && std::abs(entry.bottom) < INT32_MAX
        && (entry.right - entry.left + 1) * (entry.bottom - entry.top + 1) <= maxCellsPerShape;
    entry.oversize = !fits;
    if (entry.oversize) {
        m_oversize.append(shape);
        return;
    }
    for (qint64 x = entry.left; x <= entry.right; ++x) {
        for (qint64 y = entry.top; y <= entry.bottom; ++y)
            m_cells[cellKey(x, y)].append(shape);
    }
}

void ShapeIndex::_refresh()
{
    for (IShape* shape : qAsConst(m_dirty)) {
        auto found = m_entries.find(shape);
        if (found == m_entries.end() || !found->dirty)
            continue;
        // Taken out first, because _place overwrites the range that _unplace needs.
        _unplace(shape, *found);
        _place(shape, *found);
    }
    m_dirty.clear();
}

QVector<IShape*> ShapeIndex::candidates(const QRectF& rect, bool ordered)
{
    _refresh();
    QVector<QPair<QUuid, IShape*>> found;
    ++m_visit;
    auto take = [&](IShape* shape) {
        Entry& entry = m_entries[shape];
        // A shape listed in several cells is taken once: its entry carries the number of the last
        // query that took it, which saves building a set for each query.
        if (entry.visit == m_visit)
            return;
        entry.visit = m_visit;
        found.append(qMakePair(entry.key, shape));
    };
    for (IShape* shape : qAsConst(m_oversize))
        take(shape);
    // A rectangle dragged up or left has negative sides and is turned round here. One that is not
    // finite yields just the oversize shapes.
    const QRectF query = rect.normalized();
    if (std::isfinite(query.left()) && std::isfinite(query.top()) && std::isfinite(query.right())
        && std::isfinite(query.bottom())) {
        const double limit = double(INT32_MAX - 1) * cellSide;
        const qint64 left = qint64(std::floor(std::max(query.left(), -limit) / cellSide));
        const qint64 top = qint64(std::floor(std::max(query.top(), -limit) / cellSide));
        const qint64 right = qint64(std::floor(std::min(query.right(), limit) / cellSide));
        const qint64 bottom = qint64(std::floor(std::min(query.bottom(), limit) / cellSide));
        const qint64 area = (right - left + 1) * (bottom - top + 1);
        // A 10000 by 10000 query at the origin spans 40 by 40 cells, 1600; with 300 cells
        // occupied, walking those is shorter.
        if (area > qint64(m_cells.size())) {
            // A query wider than the board's occupied cells: walk the cells there are.
            for (auto cell = m_cells.cbegin(); cell != m_cells.cend(); ++cell) {
                // The cast through qint32 brings the sign back: column -1 is stored as 0xffffffff
                // and would otherwise read as 4294967295.
                const qint64 x = qint32(quint32(cell.key() >> 32));
                const qint64 y = qint32(quint32(cell.key() & 0xffffffffu));
                if (x < left || x > right || y < top || y > bottom)
                    continue;
                for (IShape* shape : cell.value())
                    take(shape);
            }
        } else {
            for (qint64 x = left; x <= right; ++x) {
                for (qint64 y = top; y <= bottom; ++y) {
                    const auto cell = m_cells.constFind(cellKey(x, y));
                    if (cell == m_cells.constEnd())
                        continue;
                    for (IShape* shape : cell.value())
                        take(shape);
                }
            }
        }
    }
    if (ordered)
        std::sort(found.begin(), found.end(),
                  [](const QPair<QUuid, IShape*>& a, const QPair<QUuid, IShape*>& b) { return a.first < b.first; });
    QVector<IShape*> shapes;
    shapes.reserve(found.size());
    for (const auto& entry : qAsConst(found))
        shapes.append(entry.second);
    return shapes;
}
