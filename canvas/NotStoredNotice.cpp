/*
 * Gathers changes that could not be stored and tells of a burst of them in one message. Each add
 * appends to the list and restarts the quiet timer, while the longest timer runs on from the first
 * change; whichever fires first calls _tell, which empties the list and emits told. The text
 * depends only on the list handed to message, so it can be built without an instance.
 */
#include "canvas/NotStoredNotice.h"

#include "whiteboard/shapes/MoxelTypes.h"

#include <QMap>
#include <QStringList>
#include <QTimer>

namespace {

// The shape's name in a sentence, with its article ("a rectangle"), or its plural.
QString shapeName(int type, bool plural)
{
    switch (type) {
    case MoxelTypes::Pen:
        return plural ? QStringLiteral("pen strokes") : QStringLiteral("a pen stroke");
    case MoxelTypes::Highlight:
        return plural ? QStringLiteral("highlights") : QStringLiteral("a highlight");
    case MoxelTypes::Rectangle:
        return plural ? QStringLiteral("rectangles") : QStringLiteral("a rectangle");
    case MoxelTypes::Ellipse:
        return plural ? QStringLiteral("ellipses") : QStringLiteral("an ellipse");
    case MoxelTypes::Line:
        return plural ? QStringLiteral("lines") : QStringLiteral("a line");
    case MoxelTypes::Arrow:
        return plural ? QStringLiteral("arrows") : QStringLiteral("an arrow");
    case MoxelTypes::Polygon:
        return plural ? QStringLiteral("polygons") : QStringLiteral("a polygon");
    case MoxelTypes::Image:
        return plural ? QStringLiteral("pictures") : QStringLiteral("a picture");
    case MoxelTypes::Text:
        return plural ? QStringLiteral("text boxes") : QStringLiteral("a text box");
    case MoxelTypes::PostIt:
        return plural ? QStringLiteral("notes") : QStringLiteral("a note");
    case MoxelTypes::OfficeDocument:
        return plural ? QStringLiteral("documents") : QStringLiteral("a document");
    default:
        return plural ? QStringLiteral("shapes") : QStringLiteral("a shape");
    }
}

QString oneChange(const NotStoredNotice::Change& change)
{
    const QString shape = shapeName(change.shapeType, false);
    switch (change.kind) {
    case ServiceWrite::Create:
        // Drops the article, the part before the first space: "a text box" gives "The new text
        // box".
        return QStringLiteral("The new %1").arg(shape.section(QLatin1Char(' '), 1));
    case ServiceWrite::Update:
        return QStringLiteral("The change to %1").arg(shape);
    case ServiceWrite::Delete:
        // With the type unknown, shapeName would give "a shape"; an erasure leaves the shape out
        // instead.
        return change.shapeType == MoxelTypes::None ? QStringLiteral("An erasure") : QStringLiteral("The erasure of %1").arg(shape);
    }
    return QString();
}

} // namespace

NotStoredNotice::NotStoredNotice(QObject* parent)
    : QObject(parent)
    , m_quiet(new QTimer(this))
    , m_longest(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(quietMs);
    connect(m_quiet, &QTimer::timeout, this, &NotStoredNotice::_tell);
    m_longest->setSingleShot(true);
    m_longest->setInterval(maxWaitMs);
    connect(m_longest, &QTimer::timeout, this, &NotStoredNotice::_tell);
}

void NotStoredNotice::add(ServiceWrite::Kind kind, int shapeType, ServiceWrite::Cause cause)
{
    m_changes.append({ kind, shapeType, cause });
    m_quiet->start();
    // Left running when already active, so a steady stream cannot postpone the message for good:
    // with a change every 200 ms the quiet timer never reaches 300, and this one fires 2000 ms
    // after the first.
    if (!m_longest->isActive())
        m_longest->start();
}

void NotStoredNotice::_tell()
{
    // Both stop, whichever fired: a longest timer left running would cut the next burst short,
    // since add does not restart an active one.
    m_quiet->stop();
    m_longest->stop();
    // The list is emptied before the signal, so a change added by a directly connected slot starts
    // a new burst instead of being told twice.
    const QList<Change> changes = std::exchange(m_changes, {});
    if (!changes.isEmpty())
        emit told(message(changes));
}

QString NotStoredNotice::message(const QList<Change>& changes)
{
    if (changes.isEmpty())
        return QString();
    // One change with another cause is enough to choose the general ending, as the deleted board
    // would not explain them all.
    const bool boardGone = std::all_of(changes.cbegin(), changes.cend(),
                                       [](const Change& change) { return change.cause == ServiceWrite::Cause::BoardGone; });
    const QString why = boardGone ? QStringLiteral(": its board was deleted.") : QStringLiteral(". The board shows what is saved.");
    if (changes.size() == 1)
        return oneChange(changes.first()) + QStringLiteral(" could not be stored") + why;
    // Several: counted, with the shapes they were made to, most first.
    QMap<int, int> byShape;
    for (const Change& change : changes)
        ++byShape[change.shapeType];
    QList<QPair<int, int>> shapes;
    for (auto it = byShape.cbegin(); it != byShape.cend(); ++it)
        shapes.append({ it.value(), it.key() });
    // Equal counts fall back to the lower type number, so the same changes give the same text
    // whatever order they came in.
    std::sort(shapes.begin(), shapes.end(), [](const QPair<int, int>& a, const QPair<int, int>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QStringList named;
    // At most three kinds are named. Three rectangles and one line give "4 changes (3 rectangles,
    // a line) could not be stored"; the total also counts the changes behind "others".
    for (int i = 0; i < shapes.size() && i < 3; ++i)
        named.append(shapes.at(i).first == 1 ? shapeName(shapes.at(i).second, false)
                                              : QStringLiteral("%1 %2").arg(shapes.at(i).first).arg(shapeName(shapes.at(i).second, true)));
    if (shapes.size() > 3)
        named.append(QStringLiteral("others"));
    return QStringLiteral("%1 changes (%2) could not be stored").arg(changes.size()).arg(named.join(QStringLiteral(", "))) + why;
}
