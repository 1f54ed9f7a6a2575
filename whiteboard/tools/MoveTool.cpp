/*
 * Turns a dragged band into a selection and keeps it until it is cleared, deleted or the board is
 * left. A press makes an empty group that serves as the band; the release either fills that group
 * with the hits or drops it and keeps one hit in m_single. m_trackedId names the pointer being
 * followed and guards the calls that start or clear a selection. Later calls resize, restyle or
 * delete what is selected.
 */
#include "whiteboard/tools/MoveTool.h"

#include "app/Logging.h"
#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <cmath>
#include <vector>

MoveTool::MoveTool(ToolHost* host)
    : WhiteboardTool(host)
{
}

MoveTool::~MoveTool()
{
    disconnect(m_host->boardItem(), nullptr, this, nullptr);
    if (m_group) {
        // Members are child items of the group and must leave it before it is deleted.
        for (IShape* member : m_group->members())
            m_group->removeMember(member, true);
        m_group->setCurrentState(MoxelTypes::Drawed);
        m_group->setVisible(false);
        m_group->deleteLater();
        m_group = nullptr;
    }
    if (m_single) {
        m_single->setCurrentState(MoxelTypes::Drawed);
        m_single = nullptr;
    }
    emit selectionChanged(nullptr);
}

// Needs a band: m_group is used unchecked. The last point is added before the query, so the hits
// match the rectangle as released.
QList<IShape*> MoveTool::closeBand(const QPointF& position)
{
    m_group->addPoint(position);
    m_group->setCurrentState(MoxelTypes::Drawed);
    return m_host->shapesInRect(bandRect(), bandExcludesMedia());
}

void MoveTool::gatherInGroup(const QList<IShape*>& shapes)
{
    const QRectF bounds = rotatedBoundingRect(shapes);
    m_group->setPosition(bounds.topLeft());
    m_group->setSize(bounds.size());
    for (IShape* shape : shapes)
        m_group->addMember(shape);
}

QRectF MoveTool::bandRect() const
{
    if (!m_group)
        return QRectF();
    // Fractions are cut off: a band 120.7 wide queries 120.
    return QRectF(m_group->position(), QSizeF(int(m_group->width()), int(m_group->height())));
}

void MoveTool::pressEvent(const QPointF& position, quint8 touchId)
{
    if (m_trackedId != noTouch || (m_group && m_group->currentState() == MoxelTypes::Selected))
        return;
    m_host->setSelecting(true);
    // A band that replaces a selection does not count again; releaseEvent takes the count back
    // when nothing was hit.
    if (!m_group && !m_single)
        countGesture();
    // Must come before m_trackedId is set, as clearSelection does nothing while a pointer is
    // tracked.
    clearSelection();
    m_group = new GroupedShape(m_host->boardItem());
    m_group->createDefaultModel();
    m_group->addPoint(position);
    m_trackedId = touchId;
}

void MoveTool::moveEvent(const QPointF& position, quint8 touchId)
{
    if (touchId != m_trackedId || !m_group)
        return;
    m_group->addPoint(position);
    m_host->selectInRect(bandRect(), bandExcludesMedia());
}

void MoveTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    if (touchId != m_trackedId)
        return;
    // While the single shape is held, the tracked number 0 only blocks new bands: a mouse release
    // elsewhere (number 0 too) ends no band, and leaves the hold to the shape's own release.
    if (!m_group && m_single && m_trackedId == 0)
        return;
    // No hit leaves m_group and m_single null, one hit goes to m_single, and two or more fill the
    // group. An unfilled band is dropped, so a single selection is announced below as null.
    if (m_group) {
        const QList<IShape*> hit = closeBand(position);
        if (hit.size() == 1)
            m_single = hit.first();
        else if (hit.size() > 1)
            gatherInGroup(hit);
        if (m_group->isEmpty()) {
            LOG_INFO << "DELETING CURRENT SELECTION";
            m_group->setVisible(false);
            m_group->deleteLater();
            m_group = nullptr;
        }
    }
    m_trackedId = noTouch;
    emit selectionChanged(m_group);
    m_host->setSelecting(false);
    if (!m_group && !m_single)
        uncountGesture();
}

void MoveTool::clearSelection()
{
    if (m_trackedId != noTouch)
        return;
    if (m_group) {
        // m_group is nulled first, so a call back into the tool while the members are released
        // finds no group.
        GroupedShape* group = m_group;
        m_group = nullptr;
        for (IShape* member : group->members())
            group->removeMember(member, true);
        delete group;
    }
    if (m_single) {
        m_single->setCurrentState(MoxelTypes::Drawed);
        m_single = nullptr;
    }
    m_trackedId = noTouch;
    emit selectionChanged(nullptr);
}

void MoveTool::reset()
{
    // Does nothing in the middle of a band or while the group is in its Selected state; leaveBoard
    // clears without these checks.
    if (m_trackedId != noTouch || (m_group && m_group->currentState() == MoxelTypes::Selected))
        return;
    clearSelection();
    WhiteboardTool::reset();
}

void MoveTool::leaveBoard()
{
    if (m_group) {
        GroupedShape* group = m_group;
        m_group = nullptr;
        for (IShape* member : group->members())
            group->removeMember(member, true);
        // A drag of the group may still be running in the screen's gesture area: it goes later.
        group->setVisible(false);
        group->deleteLater();
    }
    if (m_single) {
        m_single->setCurrentState(MoxelTypes::Drawed);
        m_single = nullptr;
    }
    m_trackedId = noTouch;
    m_host->setSelecting(false);
    emit selectionChanged(nullptr);
    WhiteboardTool::reset();
}

bool MoveTool::isSelectionInProgress() const
{
    return m_group && m_trackedId != noTouch;
}

void MoveTool::shapePressed(IShape* shape)
{
    // The hold is taken only when no pointer is tracked, so it cannot displace a band in progress.
    if (shape && shape == m_single && m_trackedId == noTouch)
        m_trackedId = 0;
}

void MoveTool::shapeReleased(IShape* shape)
{
    if (shape && shape == m_single && m_trackedId == 0) {
        m_trackedId = noTouch;
        uncountGesture();
    }
}

void MoveTool::fitGroup(const QRectF& bounds)
{
    if (!m_group)
        return;
    const QPointF before = m_group->position();
    m_group->setPosition(bounds.topLeft());
    m_group->setSize(bounds.size());
    const QPointF after = m_group->position();
    // Child items move along with their parent, so a shifted corner means placing the members
    // again from their models; a change of size alone leaves them.
    if (std::abs(after.x() - before.x()) > 1e-12 || std::abs(after.y() - before.y()) > 1e-12) {
        for (IShape* member : m_group->members()) {
            if (member->model())
                member->setPosition(member->model()->position());
        }
    }
}

void MoveTool::adoptReplacedShape(IShape* newItem)
{
    if (!m_group || !newItem)
        return;
    const QRectF groupRect(m_group->position(), m_group->size());
    // The frame can only grow here: a group of 100 by 100 at 0,0 with an unturned new shape of 20
    // by 20 at 150,50 becomes 170 by 100.
    fitGroup(groupRect.united(rotatedBoundingRect({ newItem })));
    m_group->addMember(newItem);
}

void MoveTool::removeFromSelection(IShape* shape)
{
    if (!m_group || !m_group->removeMember(shape, false))
        return;
    // An emptied group is kept at zero size and not deleted here.
    if (m_group->isEmpty()) {
        m_group->setWidth(0);
        m_group->setHeight(0);
        uncountGesture();
        return;
    }
    fitGroup(rotatedBoundingRect(m_group->members()));
}

namespace {

// A copy of the values the toolbars can change, taken so that restyle can tell which shapes really
// changed.
struct ShapeStyle
{
    QColor lineColor;
    int lineWidth = 0;
    QColor brushColor;

    explicit ShapeStyle(const IShape* shape)
        : lineColor(shape->lineColor())
        , lineWidth(shape->lineWidth())
        , brushColor(shape->brushColor())
    {
    }
    bool operator==(const ShapeStyle& other) const
    {
        return lineColor == other.lineColor && lineWidth == other.lineWidth && brushColor == other.brushColor;
    }
};

} // namespace

void MoveTool::restyle(const std::function<void(IShape*)>& apply)
{
    IShape* target = m_group ? static_cast<IShape*>(m_group) : m_single.data();
    if (!target)
        return;
    // Each shape is restyled itself (a group's own model is never stored).
    const QList<IShape*> shapes = m_group ? m_group->members() : QList<IShape*> { target };
    // The styles are copied before the first change, in the order of shapes, so index i means the
    // same shape in both lists.
    std::vector<ShapeStyle> before;
    before.reserve(size_t(shapes.size()));
    for (const IShape* shape : shapes)
        before.emplace_back(shape);
    for (IShape* shape : shapes)
        apply(shape);
    // A click takes the clicked shape's style as the canvas's and announces it again: only what
    // changed is stored.
    for (int i = 0; i < shapes.size(); ++i) {
        // With widths 2, 4 and 4 and a new width of 4, only the first shape is reported.
        if (!(ShapeStyle(shapes.at(i)) == before.at(size_t(i))))
            m_host->reportRestyled(shapes.at(i));
    }
}

void MoveTool::onLineColorChanged()
{
    restyle([color = m_host->drawingStyle().lineColor](IShape* target) {
        // A highlighter stroke takes the colour and stays as translucent as it was.
        QColor restyled = color;
        if (target->type() == MoxelTypes::Highlight)
            restyled.setAlpha(target->alphaLevel());
        target->setLineColor(restyled);
    });
}

void MoveTool::onBrushColorChanged()
{
    restyle([color = m_host->drawingStyle().brushColor](IShape* target) { target->setBrushColor(color); });
}

void MoveTool::onLineWidthChanged()
{
    restyle([width = m_host->drawingStyle().lineWidth](IShape* target) { target->setLineWidth(width); });
}

void MoveTool::deleteGroupWithMembers()
{
    // The caller has checked m_group. It is nulled before the removal, so a removeFromSelection
    // call arriving meanwhile returns at once.
    GroupedShape* group = m_group;
    m_group = nullptr;
    const QList<IShape*> members = group->members();
    for (IShape* member : members)
        member->setVisible(false);
    m_host->removeShapes(members, true);
    // The group's members are its child items: a member the canvas still lists must not go with
    // the group.
    for (IShape* member : members) {
        // Ask holds before touching the member: one the canvas no longer lists may already be
        // deleted.
        if (m_host->holds(member)) {
            group->removeMember(member, true);
            member->setVisible(true);
        }
    }
    group->setVisible(false);
    group->deleteLater();
}

void MoveTool::onRemoveSelection()
{
    // A drawn group is deleted and ends the call; m_single is looked at only without one.
    if (m_group && m_group->isDrawn()) {
        deleteGroupWithMembers();
        m_trackedId = noTouch;
        emit selectionChanged(nullptr);
        uncountGesture();
        return;
    }
    if (m_single) {
        IShape* single = m_single;
        m_single = nullptr;
        // The canvas deletes what it stops listing; what it keeps (a locked shape) stays alive.
        m_host->deleteItem(single, true);
        m_trackedId = noTouch;
        emit selectionChanged(m_group);
        uncountGesture();
    }
}
