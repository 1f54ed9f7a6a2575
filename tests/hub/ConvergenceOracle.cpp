#include "tests/hub/ConvergenceOracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointF>

#include <algorithm>
#include <limits>

namespace {

using Record = ServiceLedger::Record;
using Step = ServiceLedger::Step;

// How long before a settling deletion a person's erasure of the earlier record may have come
// without the settling hub having heard of it.
constexpr double kSettleCrossingMs = 1000;

// How soon after a record of an erased shape is stored again (a creation that reached the service
// after the erasure) a hub deletes it: the time for the erasing hub to hear of it and answer.
constexpr double kErasedAgainDeletedMs = 2000;

// How long before a change a person's action that took its shape away may have reached the service
// without the changing hub having heard of it.
constexpr double kCrossingMs = 1500;

// How long a hub may hold a change of a shape back before it sends it: an earlier write of the
// shape still on its way (answered up to 1.5 s late), the announcement of its record.
constexpr double kHoldMs = 2000;

// How soon a hub tries a failed write again: its back-off starts at 200 ms and doubles while writes
// keep failing, which they rarely do twice in a row here (200, 400, 800 ms).
constexpr double kRetryWindowMs = 1000;

QPointF positionOf(const QJsonObject& content)
{
    const QJsonValue position = content.value("position");
    if (position.isArray())
        return QPointF(position[0].toDouble(), position[1].toDouble());
    return QPointF(position["x"].toDouble(), position["y"].toDouble());
}

bool samePlace(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) <= 0.5 && qAbs(a.y() - b.y()) <= 0.5;
}

QString stateName(int state)
{
    static const char* const names[] = { "Drawing", "Drawed", "Selected", "Grouped", "Saved", "Locked", "Persisting", "Reading" };
    return state >= 0 && state < 8 ? QString::fromLatin1(names[state]) : QString::number(state);
}

QString compact(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return '"' + value.toString().left(80) + '"';
    return value.toVariant().toString();
}

// What a hub shows of a shape (its stored form) against the service's content of its record:
// with visibleOnly, only what a person sees of a shape of that type (a rectangle's outline and fill,
// a stroke's colour, width and points, a text's text and background, a picture's address; the
// pixels are compared apart), else every key.
QStringList differences(const QJsonObject& shown, const QJsonObject& stored, bool visibleOnly)
{
    const int type = stored.value("type").toInt();
    const bool stroke = type == 1 || type == 7;
    const bool outlined = type == 2 || type == 4 || type == 5 || type == 6;
    const bool text = type == 15 || type == 16;
    const bool file = type == 8 || type == 17;
    QStringList found;
    auto number = [&](const char* key, double tolerance) {
        const double a = shown.value(key).toDouble(), b = stored.value(key).toDouble();
        if (qAbs(a - b) > tolerance)
            found.append(QStringLiteral("%1 %2, stored %3").arg(key).arg(a).arg(b));
    };
    auto pair = [&](const char* key, const char* x, const char* y) {
        const QJsonObject a = shown.value(key).toObject(), b = stored.value(key).toObject();
        if (qAbs(a.value(x).toDouble() - b.value(x).toDouble()) > 0.5 || qAbs(a.value(y).toDouble() - b.value(y).toDouble()) > 0.5)
            found.append(QStringLiteral("%1 %2, stored %3").arg(key, compact(a), compact(b)));
    };
    auto same = [&](const char* key) {
        if (shown.value(key) != stored.value(key))
            found.append(QStringLiteral("%1 %2, stored %3").arg(key, compact(shown.value(key)), compact(stored.value(key))));
    };
    same("type");
    pair("position", "x", "y");
    pair("size", "width", "height");
    number("rotation", 0.01);
    number("scale", 1e-6);
    if (!visibleOnly || stroke || outlined) {
        same("lineColor");
        same("lineWidth");
    }
    if (!visibleOnly || outlined)
        same("brushColor");
    if (!visibleOnly || text) {
        same("text");
        same("backgroundcolor");
    }
    if (!visibleOnly || file)
        same("url");
    // A dump gives a stroke's number of points, a record the points.
    auto points = [](const QJsonValue& value) { return value.isArray() ? int(value.toArray().size()) : value.toInt(); };
    if (stored.contains("points") && points(shown.value("points")) != points(stored.value("points")))
        found.append(QStringLiteral("%1 points, stored %2").arg(points(shown.value("points"))).arg(points(stored.value("points"))));
    return found;
}


// The keys a step of the service's history holds of a record's state that differ in another state
// (a record's content, or another step): the ones the step names.
QStringList stateDifferences(const QJsonObject& state, const QJsonObject& step)
{
    QStringList found;
    auto points = [](const QJsonValue& value) { return value.isArray() ? int(value.toArray().size()) : value.toInt(); };
    for (const char* key : { "type", "position", "size", "rotation", "scale", "lineColor", "lineWidth", "brushColor", "text",
                             "backgroundcolor", "url", "points" }) {
        if (!step.contains(key))
            continue;
        const QJsonValue mine = state.value(key), theirs = step.value(key);
        bool same = true;
        if (qstrcmp(key, "position") == 0) {
            same = samePlace(positionOf(state), positionOf(step));
        } else if (qstrcmp(key, "size") == 0) {
            same = qAbs(mine["width"].toDouble() - theirs["width"].toDouble()) <= 0.5
                && qAbs(mine["height"].toDouble() - theirs["height"].toDouble()) <= 0.5;
        } else if (qstrcmp(key, "rotation") == 0 || qstrcmp(key, "scale") == 0) {
            same = qAbs(mine.toDouble() - theirs.toDouble()) <= 1e-6;
        } else if (qstrcmp(key, "points") == 0) {
            same = points(mine) == points(theirs);
        } else {
            same = mine == theirs;
        }
        if (!same)
            found.append(QStringLiteral("%1 %2, not %3").arg(QString::fromLatin1(key), compact(mine), compact(theirs)));
    }
    return found;
}

// Where the shape is drawn against what its model holds: the place, size and turn on the
// screen are the stored ones.
QStringList screenDifferences(const QJsonObject& shape)
{
    QStringList found;
    const QJsonObject item = shape.value("item").toObject();
    const QJsonObject content = shape.value("content").toObject();
    const QPointF position = positionOf(content);
    const QJsonObject size = content.value("size").toObject();
    if (!samePlace(QPointF(item.value("x").toDouble(), item.value("y").toDouble()), position))
        found.append(QStringLiteral("drawn at (%1, %2), its model at (%3, %4)")
                         .arg(item.value("x").toDouble())
                         .arg(item.value("y").toDouble())
                         .arg(position.x())
                         .arg(position.y()));
    if (qAbs(item.value("width").toDouble() - size.value("width").toDouble()) > 0.5
        || qAbs(item.value("height").toDouble() - size.value("height").toDouble()) > 0.5)
        found.append(QStringLiteral("drawn %1 x %2, its model %3 x %4")
                         .arg(item.value("width").toDouble())
                         .arg(item.value("height").toDouble())
                         .arg(size.value("width").toDouble())
                         .arg(size.value("height").toDouble()));
    if (qAbs(item.value("rotation").toDouble() - content.value("rotation").toDouble()) > 0.01 || qAbs(item.value("scale").toDouble() - 1) > 1e-6)
        found.append(QStringLiteral("drawn turned %1 at scale %2, its model turned %3")
                         .arg(item.value("rotation").toDouble())
                         .arg(item.value("scale").toDouble())
                         .arg(content.value("rotation").toDouble()));
    return found;
}


} // namespace

void ConvergenceOracle::Tally::add(const Tally& other)
{
    lost += other.lost;
    duplicated += other.duplicated;
    misplaced += other.misplaced;
    different += other.different;
    ghosts += other.ghosts;
    stuck += other.stuck;
    overwritten += other.overwritten;
}

QString ConvergenceOracle::Tally::text() const
{
    return QStringLiteral("%1 lost, %2 duplicated, %3 misplaced, %4 different, %5 ghosts, %6 stuck, %7 overwritten")
        .arg(lost)
        .arg(duplicated)
        .arg(misplaced)
        .arg(different)
        .arg(ghosts)
        .arg(stuck)
        .arg(overwritten);
}

ConvergenceOracle::ConvergenceOracle(const ServiceLedger& ledger, const std::array<QString, 3>& hubIds, EventsOf events,
                                     ServedDigest served)
    : m_ledger(ledger)
    , m_hubIds(hubIds)
    , m_events(std::move(events))
    , m_served(std::move(served))
{
}

void ConvergenceOracle::beginSeed(double start, const std::array<int, 3>& from, int deadlineMs)
{
    m_seedStart = start;
    m_from = from;
    m_checks.clear();
    m_creationsExcused = 0;
    m_deadlineMs = deadlineMs;
    // A write answered late (a creation 700 ms after the deadline, a batch 1.5 s), and the
    // announcements of every change stored after it, which wait for it.
    m_screenQuietMs = deadlineMs + 1700;
}

QString ConvergenceOracle::boardName(const QString& board) const
{
    const int position = m_ledger.boards().indexOf(board);
    return position >= 0 ? QStringLiteral("board %1").arg(position + 1)
                         : board.isEmpty() ? QStringLiteral("no board") : QStringLiteral("board %1 (deleted)").arg(board.left(8));
}

int ConvergenceOracle::hubIndex(const QString& hubId) const
{
    for (int n = 0; n < 3; ++n)
        if (m_hubIds[n] == hubId)
            return n;
    return -1;
}

QList<QJsonObject> ConvergenceOracle::_seedEvents(int hub) const
{
    return m_events(hub).mid(m_from[hub]);
}

// Two records of one shape on one board, at rest: each pair counted once.
ConvergenceOracle::Tally ConvergenceOracle::checkDuplicates(const QString& when, const QSet<QString>& shownBoards)
{
    Tally tally;
    QHash<QString, QStringList> byShape;
    for (const Record& record : m_ledger.records())
        byShape[record.board + ' ' + record.shape()].append(record.id);
    for (auto it = byShape.cbegin(); it != byShape.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        if (std::all_of(it.value().cbegin(), it.value().cend(), [this](const QString& record) { return m_duplicatesSeen.contains(record); }))
            continue;
        const QString board = it.key().section(' ', 0, 0);
        if (!shownBoards.contains(board) || m_ledger.redoSteps(board) > 0) {
            qInfo("%s: shape %s is stored %d times on %s, which %s: its settling waits", qPrintable(when),
                  qPrintable(it.key().section(' ', 1)), int(it.value().size()), qPrintable(boardName(board)),
                  shownBoards.contains(board) ? "has steps to redo" : "no hub shows");
            continue;
        }
        for (const QString& record : it.value())
            m_duplicatesSeen.insert(record);
        tally.duplicated += it.value().size() - 1;
        const QString shape = it.key().section(' ', 1);
        qInfo("%s: shape %s is stored %d times on %s", qPrintable(when), qPrintable(shape), int(it.value().size()),
              qPrintable(boardName(it.key().section(' ', 0, 0))));
        for (const QString& record : it.value())
            qInfo("  %s: %s", qPrintable(record), qPrintable(recordHistory(record)));
        for (int n = 0; n < 3; ++n)
            qInfo("  hub %d: %s", n + 1, qPrintable(hubHistory(n, shape, it.value())));
    }
    return tally;
}

ConvergenceOracle::Tally ConvergenceOracle::compareScreen(int n, const QJsonObject& dump, const QString& when)
{
    Tally tally;
    const QString hub = QStringLiteral("%1: hub %2").arg(when).arg(n + 1);
    const QString board = dump.value("board").toString();
    if (dump.value("remoteDrawings").toInt() > 0) {
        tally.ghosts += dump.value("remoteDrawings").toInt();
        qInfo("%s still has %d drawings of other hubs open", qPrintable(hub), dump.value("remoteDrawings").toInt());
    }
    if (dump.value("heldLocks").toInt() > 0 || dump.value("actionInProgress").toBool()) {
        ++tally.stuck;
        qInfo("%s holds %d locks, an action in progress: %s (undo and redo stay locked)", qPrintable(hub),
              dump.value("heldLocks").toInt(), dump.value("actionInProgress").toBool() ? "yes" : "no");
    }
    for (const QJsonValue& stray : dump.value("strays").toArray()) {
        ++tally.ghosts;
        qInfo("%s shows %s (type %d) at (%g, %g), which its board does not list", qPrintable(hub),
              qPrintable(stray["id"].toString()), stray["type"].toInt(), stray["x"].toDouble(), stray["y"].toDouble());
    }
    QHash<QString, QList<Record>> here;
    QHash<QString, QString> elsewhere;
    for (const Record& record : m_ledger.records()) {
        if (record.board == board)
            here[record.shape()].append(record);
        else
            elsewhere.insert(record.shape(), record.board);
    }
    QSet<QString> shown;
    for (const QJsonValue& value : dump.value("shapes").toArray()) {
        const QJsonObject shape = value.toObject();
        const QString id = shape.value("id").toString();
        const QString external = shape.value("external").toString();
        const int state = shape.value("state").toInt();
        shown.insert(id);
        if (shape.value("removed").toBool()) {
            ++tally.ghosts;
            qInfo("%s lists %s (%s), marked removed, state %s; %s", qPrintable(hub), qPrintable(id), qPrintable(external),
                  qPrintable(stateName(state)), qPrintable(hubHistory(n, id)));
            continue;
        }
        if (!shape.value("visible").toBool()) {
            ++tally.ghosts;
            qInfo("%s lists %s (%s) hidden", qPrintable(hub), qPrintable(id), qPrintable(external));
        }
        if (state != 1) {
            ++tally.stuck;
            qInfo("%s shows %s (%s) %s at rest; %s", qPrintable(hub), qPrintable(id), qPrintable(external), qPrintable(stateName(state)),
                  qPrintable(hubHistory(n, id)));
        }
        if (!here.contains(id)) {
            if (elsewhere.contains(id)) {
                ++tally.misplaced;
                qInfo("%s shows %s on %s, which the service holds on %s; %s; the service: %s", qPrintable(hub), qPrintable(id),
                      qPrintable(boardName(board)), qPrintable(boardName(elsewhere.value(id))), qPrintable(hubHistory(n, id)),
                      qPrintable(shapeHistory(id)));
            } else {
                ++tally.ghosts;
                qInfo("%s shows %s (%s, type %d, state %s) on %s, which the service does not hold; %s; the service: %s", qPrintable(hub),
                      qPrintable(id), qPrintable(external), shape.value("content")["type"].toInt(), qPrintable(stateName(state)),
                      qPrintable(boardName(board)), qPrintable(shapeEvents(id)), qPrintable(shapeHistory(id)));
            }
            continue;
        }
        const QList<Record> records = here.value(id);
        Record stored = records.first();
        for (const Record& record : records)
            if (record.id == external)
                stored = record;
        QStringList differ = differences(shape.value("content").toObject(), stored.content, true);
        if (external != stored.id)
            differ.prepend(QStringLiteral("shown as record %1").arg(external.isEmpty() ? QStringLiteral("(none)") : external));
        differ += screenDifferences(shape);
        if (stored.content.value("type").toInt() == 8) {
            const QString served = m_served(stored.content.value("url").toString());
            if (!shape.value("loaded").toBool())
                differ.append(QStringLiteral("its picture never loaded"));
            else if (shape.value("image").toString() != served)
                differ.append(QStringLiteral("shows other pixels than the service serves at %1").arg(stored.content.value("url").toString()));
        }
        if (!differ.isEmpty()) {
            ++tally.different;
            qInfo("%s shows %s otherwise than its record %s: %s; shows v%lld; %s; the service: %s", qPrintable(hub), qPrintable(id),
                  qPrintable(stored.id), qPrintable(differ.join("; ")), qint64(shape.value("version").toDouble()),
                  qPrintable(hubHistory(n, id)), qPrintable(recordHistory(stored.id)));
        }
    }
    for (auto it = here.cbegin(); it != here.cend(); ++it)
        if (!shown.contains(it.key())) {
            ++tally.lost;
            qInfo("%s lacks %s (%s) on %s; %s; the service: %s", qPrintable(hub), qPrintable(it.key()), qPrintable(it.value().first().id),
                  qPrintable(boardName(board)), qPrintable(hubHistory(n, it.key())), qPrintable(recordHistory(it.value().first().id)));
        }
    return tally;
}

// What the service did to a record, and by whose request.
QString ConvergenceOracle::recordHistory(const QString& record) const
{
    QStringList steps;
    for (const Step& step : m_ledger.history(record)) {
        QString state;
        if (step.contains("lastModificationTs"))
            state = QStringLiteral(", v%1 at (%2, %3)")
                        .arg(qint64(step.value("lastModificationTs").toDouble()))
                        .arg(step.value("position")["x"].toDouble())
                        .arg(step.value("position")["y"].toDouble());
        steps.append(QStringLiteral("%1 by hub %2 (%3) at %4%5")
                         .arg(step.value("change").toString())
                         .arg(hubIndex(step.value("hub").toString()) + 1)
                         .arg(step.value("request").toString().section('/', -2))
                         .arg(qint64(step.value("at").toDouble()))
                         .arg(state));
    }
    return steps.join(", ");
}

// What every hub made or said of a shape: who drew, wrote, held, erased or gave it up.
QString ConvergenceOracle::shapeEvents(const QString& shape) const
{
    QStringList said;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n)) {
            if (event.contains("heard") || event.contains("dump"))
                continue;
            bool mentions = false;
            for (const char* key : { "shape", "stroking", "dragging", "selecting", "erase" })
                mentions |= event.value(key).toString() == shape;
            if (mentions)
                said.append(QStringLiteral("hub %1: %2").arg(n + 1).arg(compact(event)));
        }
    return said.isEmpty() ? QStringLiteral("no hub named it") : said.join("; ");
}

QString ConvergenceOracle::shapeHistory(const QString& shape) const
{
    QStringList records;
    for (const QString& record : m_ledger.recordsOf(shape))
        records.append(record + ": " + recordHistory(record));
    return records.isEmpty() ? QStringLiteral("never stored") : records.join("; ");
}

// What the hub heard and made of a shape, and its marks meanwhile.
QString ConvergenceOracle::hubHistory(int hub, const QString& shape, const QStringList& items) const
{
    QStringList seen;
    for (const QJsonObject& event : m_events(hub)) {
        if (event.value("shape").toString() == shape || event.value("erase").toString() == shape
            || event.value("dragging").toString() == shape || event.value("selecting").toString() == shape) {
            if (event.contains("heard"))
                seen.append("heard " + event.value("heard").toString() + " " + event.value("item").toString()
                            + (event.contains("version") ? QStringLiteral(" v%1").arg(qint64(event.value("version").toDouble())) : QString()));
            else if (event.contains("erase"))
                seen.append("erased: " + event.value("result").toString());
            else if (event.contains("made"))
                seen.append(QStringLiteral("made %1 at %2").arg(event.value("made").toString()).arg(qint64(event.value("at").toDouble())));
            else
                seen.append(event.contains("dragging") ? QStringLiteral("held") : QStringLiteral("selected"));
        } else if (event.value("heard").toString() == "deleted" && items.contains(event.value("item").toString())) {
            seen.append("heard deleted " + event.value("item").toString());
        } else if (event.contains("mark") && !seen.isEmpty() && event.value("mark").toString() != "signedIn") {
            seen.append(event.value("mark").toString() + " " + boardName(event.value("board").toString()));
        }
    }
    return seen.join(", ");
}

// The hub that made each shape (drawn, placed, stroked or written), over the whole run; with
// the board it was made on.
QHash<QString, QPair<int, QString>> ConvergenceOracle::_makers() const
{
    QHash<QString, QPair<int, QString>> made;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n)) {
            const QString op = event.value("made").toString();
            if (op == "draw" || op == "picture" || op == "stroke" || op == "text")
                made.insert(event.value("shape").toString(), { n, event.value("board").toString() });
        }
    return made;
}

// The start of the first check after the time, or the end of time.
double ConvergenceOracle::_checkAfter(double at) const
{
    for (double check : m_checks)
        if (check >= at)
            return check;
    return std::numeric_limits<double>::max();
}

// The service's records against its journal, and against the boards the shapes were made on.
ConvergenceOracle::Tally ConvergenceOracle::checkRecords()
{
    Tally tally;
    QHash<QString, QSet<QString>> created;
    const QHash<QString, Record> journaled = m_ledger.journal(&created);
    QSet<QString> held;
    for (const Record& record : m_ledger.records()) {
        held.insert(record.id);
        if (!journaled.contains(record.id)) {
            ++tally.duplicated;
            qInfo("the service holds %s (%s) on %s, which no acknowledged change made", qPrintable(record.id), qPrintable(record.shape()),
                  qPrintable(boardName(record.board)));
            continue;
        }
        const QStringList differ = differences(journaled.value(record.id).content, record.content, false);
        if (!differ.isEmpty()) {
            ++tally.different;
            qInfo("%s is stored otherwise than its last acknowledged change left it: %s", qPrintable(record.id),
                  qPrintable(differ.join("; ")));
        }
    }
    for (auto it = journaled.cbegin(); it != journaled.cend(); ++it)
        if (!held.contains(it.key())) {
            ++tally.lost;
            qInfo("the service lost %s (%s), which its acknowledged changes left", qPrintable(it.key()), qPrintable(it.value().shape()));
        }
    const QHash<QString, QPair<int, QString>> made = _makers();
    for (const Record& record : m_ledger.records()) {
        const QString madeOn = made.value(record.shape()).second;
        if (!madeOn.isEmpty() && record.board != madeOn) {
            ++tally.misplaced;
            qInfo("shape %s, made on %s, is stored on %s", qPrintable(record.shape()), qPrintable(boardName(madeOn)),
                  qPrintable(boardName(record.board)));
        }
    }
    // Every shape made in this seed reached the service, unless a person took it from its board
    // (erased it, or deleted the board) while its creation was on its way.
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : _seedEvents(n)) {
            const QString op = event.value("made").toString();
            const QString shape = event.value("shape").toString();
            if ((op != "draw" && op != "picture" && op != "stroke" && op != "text") || created.contains(shape))
                continue;
            const QString board = event.value("board").toString();
            const double at = event.value("at").toDouble();
            const QString said = QStringLiteral("shape %1, made (%2) by hub %3 on %4 at %5").arg(shape, op).arg(n + 1).arg(boardName(board))
                                     .arg(qint64(at));
            const QString taken = _takenFirst(n, shape, board, event.contains("since") ? event.value("since").toDouble() : at, at, true);
            if (!taken.isEmpty()) {
                ++m_creationsExcused;
                qInfo("excused: %s, never reached the service: %s took the shape first", qPrintable(said), qPrintable(taken));
                continue;
            }
            ++tally.lost;
            qInfo("%s, never reached the service; %s; its writes of the shape since: %s", qPrintable(said), qPrintable(hubHistory(n, shape)),
                  qPrintable(writesOf(n, shape, board, at - 100)));
        }
    return tally;
}

// Every record created in this seed was created by the hub that made its shape (an undo or a
// redo brings back what anyone made).
ConvergenceOracle::Tally ConvergenceOracle::checkMakers(int* compared)
{
    Tally tally;
    const QHash<QString, QPair<int, QString>> made = _makers();
    // Strokes a hub left unfinished when its board went (it left the workspace, or lost its
    // connection): the other hubs end and store them.
    QHash<QString, int> unfinished;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n))
            if (event.value("abandoned").toString() == "stroke")
                unfinished.insert(event.value("shape").toString(), n);
    for (const QString& record : m_ledger.historyRecords()) {
        const QList<Step>& steps = m_ledger.history(record);
        const Step& first = steps.first();
        if (first.value("at").toDouble() < m_seedStart || first.value("change").toString() != "created"
            || ServiceLedger::byUndoOrRedo(first))
            continue;
        ++*compared;
        const QString shape = first.value("uuid").toString();
        const int creator = hubIndex(first.value("hub").toString());
        const int maker = made.contains(shape) ? made.value(shape).first : -1;
        if (creator == maker || (maker < 0 && unfinished.contains(shape) && unfinished.value(shape) != creator))
            continue;
        ++tally.duplicated;
        qInfo("record %s of shape %s was created by hub %d, %s; %s", qPrintable(record), qPrintable(shape), creator + 1,
              maker < 0 ? "and no hub made the shape" : qPrintable(QStringLiteral("but hub %1 made it").arg(maker + 1)),
              qPrintable(shapeHistory(shape)));
    }
    return tally;
}

// Every deletion the service performed in this seed, matched to what a hub made.
ConvergenceOracle::Tally ConvergenceOracle::checkDeletions(DeletionCounts* counts)
{
    Tally tally;
    QHash<QString, QList<double>> erasures; // "<hub> <shape>": the times
    QSet<QString> boardsDeleted;            // "<hub> <board>"
    std::array<QList<double>, 3> undos;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : _seedEvents(n)) {
            if (event.value("result").toString() == "made")
                erasures[QString::number(n) + ' ' + event.value("erase").toString()].append(event.value("at").toDouble());
            const QString op = event.value("made").toString();
            if (op == "deleteBoard")
                boardsDeleted.insert(QString::number(n) + ' ' + event.value("board").toString());
            if (op == "undo" || op == "redo")
                undos[n].append(event.value("at").toDouble());
        }
    // The undo and redo requests the service took from each hub, each one once (by its number:
    // the records one request changes may be noted a millisecond apart), in order, at its
    // first note: the k-th must follow k asked for by the hub.
    std::array<QMap<int, QPair<double, QString>>, 3> undoneBy;
    for (const QString& record : m_ledger.historyRecords())
        for (const Step& step : m_ledger.history(record)) {
            const int hub = hubIndex(step.value("hub").toString());
            const double at = step.value("at").toDouble();
            if (hub < 0 || at < m_seedStart || !ServiceLedger::byUndoOrRedo(step))
                continue;
            const int number = step.value("requestNo").toInt();
            auto found = undoneBy[hub].find(number);
            if (found == undoneBy[hub].end())
                undoneBy[hub].insert(number, { at, step.value("request").toString() });
            else
                found->first = qMin(found->first, at);
        }
    QSet<QString> unasked; // "<hub> <request number>"
    std::array<QStringList, 3> undoneSaid; // for the report: "<time> #<number>"
    for (int n = 0; n < 3; ++n) {
        QList<QPair<double, int>> taken;
        for (auto it = undoneBy[n].cbegin(); it != undoneBy[n].cend(); ++it)
            taken.append({ it->first, it.key() });
        std::sort(taken.begin(), taken.end());
        for (int k = 0; k < taken.size(); ++k) {
            const double at = taken.at(k).first;
            const auto asked = std::count_if(undos[n].cbegin(), undos[n].cend(), [at](double t) { return t <= at + 100; });
            if (asked < k + 1)
                unasked.insert(QStringLiteral("%1 %2").arg(n).arg(taken.at(k).second));
        }
        for (const auto& one : qAsConst(taken))
            undoneSaid[n].append(QStringLiteral("%1 #%2").arg(qint64(one.first)).arg(one.second));
    }
    for (const QString& record : m_ledger.historyRecords()) {
        const QList<Step>& steps = m_ledger.history(record);
        const QString shape = m_ledger.shapeOf(record);
        for (int i = 0; i < steps.size(); ++i) {
            const Step& step = steps.at(i);
            const double at = step.value("at").toDouble();
            if (step.value("change").toString() != "deleted" || at < m_seedStart)
                continue;
            ++counts->compared;
            const int hub = hubIndex(step.value("hub").toString());
            const QString board = step.value("board").toString();
            QString explained;
            if (ServiceLedger::byBoardDeletion(step)) {
                if (boardsDeleted.contains(QString::number(hub) + ' ' + board)) {
                    ++counts->boards;
                    explained = "board";
                }
            } else if (ServiceLedger::byUndoOrRedo(step)) {
                if (!unasked.contains(QStringLiteral("%1 %2").arg(hub).arg(step.value("requestNo").toInt()))) {
                    ++counts->undos;
                    explained = "undo";
                }
            } else {
                // An erasure after the record last came back (by an undo or redo): a creation
                // after the erasure is the shape's first, stored and then deleted.
                double back = 0;
                for (int j = 0; j < i; ++j)
                    if (steps.at(j).value("change").toString() == "created" && ServiceLedger::byUndoOrRedo(steps.at(j)))
                        back = steps.at(j).value("at").toDouble();
                const auto erasedBy = [&](int eraser) {
                    const QList<double> times = erasures.value(QString::number(eraser) + ' ' + shape);
                    return std::any_of(times.cbegin(), times.cend(), [at, back](double t) { return t <= at + 100 && t >= back - 100; });
                };
                // The hub that made the record deletes it once another hub has erased the shape
                // (that erasure came while the record's creation was on its way).
                const bool drawer = hub >= 0 && hubIndex(steps.first().value("hub").toString()) == hub
                    && !ServiceLedger::byUndoOrRedo(steps.first());
                if (erasedBy(hub) || (drawer && (erasedBy(0) || erasedBy(1) || erasedBy(2)))) {
                    ++counts->erasures;
                    explained = "erasure";
                } else if (_isSettlement(record, shape, board, at)) {
                    ++counts->settled;
                    explained = "settled";
                }
            }
            if (!explained.isEmpty() && explained != "settled") {
                const QString by = explained == "erasure" ? QStringLiteral("an erasure") : explained == "undo"
                        ? step.value("request").toString().section(' ', 0, 0) : QStringLiteral("the board's deletion");
                m_personDeletions[record].append({ i, at, board, QStringLiteral("%1 by hub %2 (#%3)").arg(by).arg(hub + 1)
                                                                     .arg(step.value("requestNo").toInt()) });
            }
            if (explained.isEmpty()) {
                ++tally.lost;
                qInfo("the service deleted %s (shape %s on %s) at the request of hub %d (%s) at %lld, which no erasure, undo, "
                      "board deletion of that hub or settling of a later record explains; %s",
                      qPrintable(record), qPrintable(shape), qPrintable(boardName(board)), hub + 1,
                      qPrintable(step.value("request").toString()), qint64(at), qPrintable(shapeHistory(shape)));
                if (ServiceLedger::byUndoOrRedo(step) && hub >= 0) {
                    QStringList asked;
                    for (double t : qAsConst(undos[hub]))
                        asked.append(QString::number(qint64(t)));
                    qInfo("hub %d asked for an undo or redo at %s; the service took these from it: %s", hub + 1,
                          qPrintable(asked.join(", ")), qPrintable(undoneSaid[hub].join(", ")));
                }
            }
        }
    }
    return tally;
}

// Whether the service deleted the record within the time span.
bool ConvergenceOracle::_deletedBetween(const QString& record, double from, double to) const
{
    const QList<Step>& steps = m_ledger.history(record);
    return std::any_of(steps.cbegin(), steps.cend(), [from, to](const Step& step) {
        const double at = step.value("at").toDouble();
        return step.value("change").toString() == QLatin1String("deleted") && at >= from && at <= to;
    });
}

// Whether deleting the record then settled a duplicate: an earlier record of the same shape
// (created first, or at the same time with the lower id) stayed on the same board, or stood
// there up to a moment before (a person erased the shape while the settling hub, which had not
// heard of it yet, deleted the later record: both go, as the person meant), or a person took it
// away before (an erasure, an undo of its creation): the later record is the same shape stored
// twice, and goes with it, as the person meant.
bool ConvergenceOracle::_isSettlement(const QString& record, const QString& shape, const QString& board, double at) const
{
    auto createdOf = [this](const QString& id) {
        for (const Step& step : m_ledger.history(id))
            if (step.contains("creationTs"))
                return step.value("creationTs").toDouble();
        return std::numeric_limits<double>::max();
    };
    const double mine = createdOf(record);
    for (const QString& other : m_ledger.recordsOf(shape)) {
        if (other == record || m_ledger.history(other).isEmpty() || m_ledger.history(other).first().value("board").toString() != board)
            continue;
        const double theirs = createdOf(other);
        if (!(theirs < mine || (theirs == mine && other < record)))
            continue;
        if (m_ledger.existedAt(other, at) || _deletedBetween(other, at - kSettleCrossingMs, at))
            return true;
        // Its last deletion before, and whether a person asked for it.
        const Step* gone = nullptr;
        for (const Step& step : m_ledger.history(other))
            if (step.value("at").toDouble() <= at && step.value("change").toString() == "deleted")
                gone = &step;
        if (!gone)
            continue;
        if (ServiceLedger::byUndoOrRedo(*gone))
            return true;
        const double goneAt = gone->value("at").toDouble();
        for (int n = 0; n < 3; ++n)
            for (const QJsonObject& event : m_events(n))
                if (event.value("erase").toString() == shape && event.value("result").toString() == "made"
                    && event.value("at").toDouble() <= goneAt + 100)
                    return true;
    }
    return false;
}

// A person's changes of shapes (places let go at, styles given, texts written), each with the step
// of the service that first stored it from the hub that made it: the earliest step of that hub,
// from the press on, on a record of the shape on its board, that holds the value.
QList<ConvergenceOracle::Change> ConvergenceOracle::_changes(bool wholeRun) const
{
    QList<Change> changes;
    for (int n = 0; n < 3; ++n) {
        const QList<QJsonObject>& all = m_events(n);
        for (int index = wholeRun ? 0 : m_from[n]; index < all.size(); ++index) {
            const QJsonObject& event = all.at(index);
            const QString op = event.value("made").toString();
            Change change;
            change.hub = n;
            change.event = index;
            change.op = op;
            change.board = event.value("board").toString();
            change.at = event.value("at").toDouble();
            change.since = event.contains("since") ? event.value("since").toDouble() : change.at - 500;
            change.shape = event.value("shape").toString();
            change.external = event.value("external").toString();
            if (op == "move" || op == "drag") {
                change.kind = Change::Place;
                change.value = QJsonObject { { "x", event.value("x") }, { "y", event.value("y") } };
                change.what = QStringLiteral("let go (%1) at (%2, %3)").arg(op).arg(event.value("x").toDouble()).arg(event.value("y").toDouble());
                changes.append(change);
            } else if (op == "group") {
                change.kind = Change::Place;
                for (const QJsonValue& member : event.value("shapes").toArray()) {
                    Change one = change;
                    one.shape = member["shape"].toString();
                    one.external = member["external"].toString();
                    one.value = QJsonObject { { "x", member["x"] }, { "y", member["y"] } };
                    one.what = QStringLiteral("let go in a group at (%1, %2)").arg(member["x"].toDouble()).arg(member["y"].toDouble());
                    changes.append(one);
                }
            } else if (op == "restyle" || (op == "select" && event.value("restyled").toBool())) {
                change.kind = Change::Style;
                change.value = QJsonObject { { "lineColor", event.value("lineColor") }, { "lineWidth", event.value("lineWidth") },
                                             { "brushColor", event.value("brushColor") } };
                change.what = QStringLiteral("restyled %1").arg(compact(change.value));
                changes.append(change);
            } else if (op == "text" || op == "edit") {
                change.kind = Change::Text;
                change.value = QJsonObject { { "text", event.value("text") } };
                change.what = QStringLiteral("wrote \"%1\" in").arg(event.value("text").toString().left(40));
                changes.append(change);
            }
        }
    }
    for (Change& change : changes) {
        int first = std::numeric_limits<int>::max();
        for (const QString& record : m_ledger.recordsOf(change.shape)) {
            const QList<Step>& steps = m_ledger.history(record);
            for (int i = 0; i < steps.size(); ++i) {
                const Step& step = steps.at(i);
                if (hubIndex(step.value("hub").toString()) != change.hub || step.value("board").toString() != change.board
                    || step.value("at").toDouble() < change.since - 100 || step.value("change").toString() == "deleted"
                    || !_stores(change, step) || step.value("requestNo").toInt() >= first)
                    continue;
                first = step.value("requestNo").toInt();
                change.record = record;
                change.step = i;
            }
        }
    }
    return changes;
}

// Whether the step holds the value the change gave.
bool ConvergenceOracle::_stores(const Change& change, const Step& step)
{
    switch (change.kind) {
    case Change::Place:
        return samePlace(positionOf(step), QPointF(change.value.value("x").toDouble(), change.value.value("y").toDouble()));
    case Change::Style: {
        // A shape made without a line width (a text box, a picture) stores -1, which it shows as
        // 0, as it does again once read back from its record.
        const int width = qMax(0, step.value("lineWidth").toInt(-1));
        return step.value("lineColor") == change.value.value("lineColor") && step.contains("lineWidth")
            && width == change.value.value("lineWidth").toInt(-1) && step.value("brushColor") == change.value.value("brushColor");
    }
    case Change::Text:
        return step.value("text").toString() == change.value.value("text").toString();
    }
    return false;
}

// The board's deletion: when the service did it (its records' notes, or the deleting hub's word
// when the board held none) and by which hub; at 0 while the board stands.
ConvergenceOracle::Action ConvergenceOracle::_boardDeletion(const QString& board) const
{
    Action deletion;
    if (board.isEmpty() || m_ledger.boards().contains(board))
        return deletion;
    for (const QString& record : m_ledger.historyRecords())
        for (const Step& step : m_ledger.history(record))
            if (step.value("board").toString() == board && ServiceLedger::byBoardDeletion(step)
                && (deletion.at == 0 || step.value("at").toDouble() < deletion.at)) {
                deletion.at = step.value("at").toDouble();
                deletion.what = QStringLiteral("the deletion of %1 by hub %2").arg(boardName(board)).arg(hubIndex(step.value("hub").toString()) + 1);
            }
    for (int n = 0; n < 3 && deletion.at == 0; ++n)
        for (const QJsonObject& event : m_events(n))
            if (event.value("made").toString() == "deleteBoard" && event.value("board").toString() == board) {
                deletion.at = event.value("at").toDouble();
                deletion.what = QStringLiteral("the deletion of %1 by hub %2").arg(boardName(board)).arg(n + 1);
            }
    return deletion;
}

// Whether the write names a record of the shape, or carries it.
bool ConvergenceOracle::_touches(const ServiceLedger::Write& write, const QString& shape) const
{
    if (write.shapes.contains(shape))
        return true;
    const QStringList records = m_ledger.recordsOf(shape);
    return std::any_of(write.records.cbegin(), write.records.cend(), [&records](const QString& record) { return records.contains(record); });
}

QString ConvergenceOracle::writesOf(int hub, const QString& shape, const QString& board, double since) const
{
    QStringList said;
    for (const ServiceLedger::Write& write : m_ledger.writes())
        if (hubIndex(write.hub) == hub && write.board == board && write.arrived >= since - 100 && _touches(write, shape))
            said.append(QStringLiteral("%1 of %2 item(s) came at %3, answered %4 at %5")
                            .arg(write.method)
                            .arg(qMax(write.records.size(), write.shapes.size()))
                            .arg(qint64(write.arrived))
                            .arg(write.status)
                            .arg(qint64(write.at)));
    return said.isEmpty() ? QStringLiteral("none") : said.join(", ");
}

// The first action of a person, from the time on, that took the shape from the board: an erasure
// (of a record of the shape, or of the shape before it had one), an undo or redo that deleted its
// record, the board's deletion. None: at 0.
ConvergenceOracle::Action ConvergenceOracle::_firstRemoval(const QString& shape, const QString& board, double from) const
{
    Action found;
    auto take = [&found, from](double when, const QString& what) {
        if (when >= from && (found.at == 0 || when < found.at)) {
            found.at = when;
            found.what = what;
        }
    };
    for (const QString& record : m_ledger.recordsOf(shape))
        for (const PersonDeletion& deletion : m_personDeletions.value(record))
            if (deletion.board == board)
                take(deletion.at, QStringLiteral("%1 of record %2").arg(deletion.what, record.left(8)));
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n))
            if (event.value("erase").toString() == shape && event.value("result").toString() == "made"
                && event.value("board").toString() == board)
                take(event.value("at").toDouble(), QStringLiteral("hub %1's erasure of the shape").arg(n + 1));
    const Action gone = _boardDeletion(board);
    if (gone.at > 0)
        take(gone.at, gone.what);
    return found;
}

// Why a change of the shape (or its creation) that the hub made on the board, never stored, is no
// loss: a person's action took the shape away first, and named. That action came after the change,
// or crossed it (at most kCrossingMs before: the hub had not heard of it yet), and before the hub
// could store the change: the hub had sent no write of it yet and had had no chance to (its record
// was not known, or an earlier write of the shape was still on its way, kHoldMs), or its last try
// had failed and the action came before it would try again. Empty when nothing explains it: a
// write dropped, or given up on, stays a loss, whoever erases the shape later.
QString ConvergenceOracle::_takenFirst(int hub, const QString& shape, const QString& board, double since, double at,
                                       bool creation) const
{
    const Action removal = _firstRemoval(shape, board, since - kCrossingMs);
    if (removal.at == 0)
        return QString();
    const QStringList records = m_ledger.recordsOf(shape);
    const ServiceLedger::Write* last = nullptr;
    for (const ServiceLedger::Write& write : m_ledger.writes()) {
        // The hub's writes sent from the change on (a drag is written as it is let go).
        if (write.arrived < at - 50 || write.arrived >= removal.at || write.board != board || hubIndex(write.hub) != hub)
            continue;
        if (_touches(write, shape) && write.method == (creation ? QLatin1String("POST") : QLatin1String("PUT")))
            last = &write;
    }
    const QString said = QStringLiteral("%1 at %2%3 ms").arg(removal.what).arg(removal.at >= at ? "+" : "").arg(qint64(removal.at - at));
    if (!last) {
        // Its record was known from its creation at the service on (the hub's own answer, or the
        // announcement).
        double known = at;
        if (!creation) {
            known = std::numeric_limits<double>::max();
            for (const QString& record : records)
                for (const Step& step : m_ledger.history(record))
                    if (step.value("change").toString() == "created" && step.value("board").toString() == board)
                        known = qMin(known, step.value("at").toDouble());
            known = qMax(known, at);
        }
        if (removal.at <= known + kHoldMs)
            return said + QStringLiteral(", before the hub sent it");
        return QString();
    }
    // A creation's try is given up at its deadline, then sent again.
    const double triedAgainBy = (creation ? last->arrived + m_deadlineMs : qMax(last->at, last->arrived)) + kRetryWindowMs;
    if (!last->succeeded() && removal.at <= triedAgainBy)
        return said + QStringLiteral(", after its try at %1 failed (%2) and before it tried again").arg(qint64(last->arrived)).arg(last->status);
    return QString();
}

// What the hubs made against what the service acknowledged from them.
ConvergenceOracle::Tally ConvergenceOracle::checkMade(MadeCounts* counts)
{
    Tally tally;
    const QList<Change> changes = _changes(false);
    // What the hub's steps of the shape's records stored of the keys a check compares.
    auto storedBy = [this](const QString& shape, int hub, double since, const QStringList& keys) {
        QStringList stored;
        for (const QString& record : m_ledger.recordsOf(shape))
            for (const Step& step : m_ledger.history(record))
                if (hubIndex(step.value("hub").toString()) == hub && step.value("at").toDouble() >= since - 100
                    && step.value("change").toString() != "deleted") {
                    QJsonObject kept { { "type", step.value("type") } };
                    for (const QString& key : keys)
                        kept.insert(key, step.contains(key) ? step.value(key) : QJsonValue(QStringLiteral("none")));
                    stored.append(QStringLiteral("%1 at %2 %3").arg(step.value("change").toString())
                                      .arg(qint64(step.value("at").toDouble())).arg(compact(kept)));
                }
        return stored.isEmpty() ? QStringLiteral("nothing") : stored.join(", ");
    };
    // A change that no write of the hub stored before the person's next change of the same kind to
    // the shape began (its record was not known yet, or its write failed and was to be tried
    // again): the hub keeps the state last let go and sends that one. The last change made before
    // the hub's first write of the shape that succeeded after this one, which must be stored.
    auto supersededBy = [&changes, this](const Change& change) -> const Change* {
        double stored = std::numeric_limits<double>::max();
        for (const ServiceLedger::Write& write : m_ledger.writes())
            if (write.method == "PUT" && write.succeeded() && hubIndex(write.hub) == change.hub && write.board == change.board
                && write.arrived >= change.at - 50 && _touches(write, change.shape))
                stored = qMin(stored, write.arrived);
        const Change* last = nullptr;
        for (const Change& later : changes)
            if (later.hub == change.hub && later.shape == change.shape && later.kind == change.kind && later.event > change.event
                && later.since <= stored && (!last || later.event > last->event))
                last = &later;
        return last && last->step >= 0 ? last : nullptr;
    };
    for (const Change& change : changes) {
        if (change.op == "move")
            ++counts->moves;
        else if (change.op == "drag")
            ++counts->drags;
        else if (change.op == "group")
            ++counts->groups;
        else if (change.kind == Change::Style)
            ++counts->restyles;
        else
            ++counts->texts;
        if (change.step >= 0)
            continue;
        const QString said = QStringLiteral("hub %1 %2 %3 (record %4) at %5").arg(change.hub + 1).arg(change.what, change.shape,
            change.external.isEmpty() ? QStringLiteral("none yet") : change.external).arg(qint64(change.at));
        if (const Change* later = supersededBy(change)) {
            ++counts->superseded;
            qInfo("excused: %s, never stored: no write of it had gone through when the same hub %s at %lld, which it stored (%s)",
                  qPrintable(said), qPrintable(later->what), qint64(later->at),
                  qPrintable(m_ledger.history(later->record).at(later->step).value("request").toString()));
            continue;
        }
        const QString taken = _takenFirst(change.hub, change.shape, change.board, change.since, change.at, false);
        if (!taken.isEmpty()) {
            ++counts->excused;
            qInfo("excused: %s, never stored: %s took the shape first", qPrintable(said), qPrintable(taken));
            continue;
        }
        const QStringList keys = change.kind == Change::Place ? QStringList { "position" }
            : change.kind == Change::Style                    ? QStringList { "lineColor", "lineWidth", "brushColor" }
                                                              : QStringList { "text" };
        ++tally.lost;
        qInfo("%s, which the service never stored from it; %s; the service: %s; its requests since stored: %s; its writes of the "
              "shape since: %s",
              qPrintable(said), qPrintable(hubHistory(change.hub, change.shape)), qPrintable(shapeHistory(change.shape)),
              qPrintable(storedBy(change.shape, change.hub, change.since, keys)),
              qPrintable(writesOf(change.hub, change.shape, change.board, change.since)));
    }
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : _seedEvents(n))
            if (event.value("result").toString() == "made") {
                _checkErasure(n, event, &tally);
                ++counts->erasures;
            }
    return tally;
}

// An erasure the hub made: the service deleted a record of the shape at its request, or had
// none left to delete by the next check (another hub's erasure or an undo came first, or it
// was never stored). A record that stays, not brought back since, is an erasure never made.
void ConvergenceOracle::_checkErasure(int hub, const QJsonObject& event, Tally* tally) const
{
    const QString shape = event.value("erase").toString();
    const double at = event.value("at").toDouble();
    const double until = _checkAfter(at);
    // A record of the shape created after the erasure by anything but an undo or redo (a
    // creation sent again, or stored late) brings the erased shape back, unless a hub deleted
    // it at once; a person's undo of that deletion brings it back as any undo does.
    for (const QString& record : m_ledger.recordsOf(shape)) {
        if (!m_ledger.existedAt(record, until))
            continue;
        const QList<Step>& steps = m_ledger.history(record);
        const Step& first = steps.first();
        const double stored = first.value("at").toDouble();
        const bool deletedAtOnce = _deletedBetween(record, stored, stored + kErasedAgainDeletedMs);
        if (first.value("change").toString() == "created" && stored > at + 100 && !ServiceLedger::byUndoOrRedo(first)
            && !deletedAtOnce) {
            ++tally->ghosts;
            qInfo("hub %d erased %s (%s) at %lld, and the service created %s of it again by %s at %lld; %s; the service: %s", hub + 1,
                  qPrintable(shape), qPrintable(event.value("external").toString()), qint64(at), qPrintable(record),
                  qPrintable(first.value("request").toString()), qint64(first.value("at").toDouble()),
                  qPrintable(hubHistory(hub, shape)), qPrintable(shapeHistory(shape)));
            return;
        }
    }
    for (const QString& record : m_ledger.recordsOf(shape))
        for (const Step& step : m_ledger.history(record))
            if (step.value("change").toString() == "deleted" && hubIndex(step.value("hub").toString()) == hub
                && step.value("at").toDouble() >= at - 100)
                return;
    for (const QString& record : m_ledger.recordsOf(shape)) {
        if (!m_ledger.existedAt(record, until))
            continue;
        bool back = false;
        for (const Step& step : m_ledger.history(record))
            back |= step.value("at").toDouble() > at && step.value("change").toString() == "created";
        if (back)
            continue;
        ++tally->ghosts;
        qInfo("hub %d erased %s (%s) at %lld, but the service still held %s at the next check; %s; the service: %s", hub + 1,
              qPrintable(shape), qPrintable(event.value("external").toString()), qint64(at), qPrintable(record),
              qPrintable(hubHistory(hub, shape)), qPrintable(shapeHistory(shape)));
        return;
    }
}

// The final record of every shape, on every board, against the newest action of a person that the
// service took on the shape's records of that board, in its order (its request numbers): a change a
// hub made (the step that first stored it), the shape's creation, an undo or a redo. The record
// holds, key by key, what that action stored; a write no person made (a retry, a state sent again)
// that alters it afterwards took the person's change back. An erasure or a board's deletion ends
// the shape, which the other checks follow.
ConvergenceOracle::Tally ConvergenceOracle::checkFinalRecords(FinalCounts* counts)
{
    Tally tally;
    const QList<Change> changes = _changes(true);
    QHash<QString, const Change*> acknowledging; // "<record> <step>": the change it first stored
    for (const Change& change : changes)
        if (change.step >= 0)
            acknowledging.insert(change.record + ' ' + QString::number(change.step), &change);
    for (const Record& record : m_ledger.records()) {
        ++counts->records;
        const QString shape = record.shape();
        struct Placed
        {
            QString record;
            int index;
            Step step;
        };
        QList<Placed> steps;
        for (const QString& id : m_ledger.recordsOf(shape)) {
            const QList<Step>& history = m_ledger.history(id);
            for (int i = 0; i < history.size(); ++i)
                if (history.at(i).value("board").toString() == record.board)
                    steps.append({ id, i, history.at(i) });
        }
        std::stable_sort(steps.begin(), steps.end(), [](const Placed& a, const Placed& b) {
            return a.step.value("requestNo").toInt() < b.step.value("requestNo").toInt();
        });
        int newest = -1;
        QString newestSaid;
        const Change* lastChange = nullptr;
        int lastChangeAt = -1;
        bool created = false;
        for (int k = 0; k < steps.size(); ++k) {
            const Step& step = steps.at(k).step;
            const QString change = step.value("change").toString();
            const int hub = hubIndex(step.value("hub").toString());
            QString said;
            if (ServiceLedger::byUndoOrRedo(step)) {
                said = QStringLiteral("hub %1's %2 (#%3)").arg(hub + 1).arg(step.value("request").toString().section(' ', 0, 0))
                           .arg(step.value("requestNo").toInt());
            } else if (change == "created" && !created) {
                said = QStringLiteral("its creation by hub %1").arg(hub + 1);
            } else if (const Change* made = acknowledging.value(steps.at(k).record + ' ' + QString::number(steps.at(k).index))) {
                said = QStringLiteral("hub %1 %2 it").arg(made->hub + 1).arg(made->what);
                lastChange = made;
                lastChangeAt = k;
            } else if (change == "deleted") {
                for (const PersonDeletion& deletion : m_personDeletions.value(steps.at(k).record))
                    if (deletion.index == steps.at(k).index)
                        said = deletion.what;
            }
            created |= change == "created" && !ServiceLedger::byUndoOrRedo(step);
            if (!said.isEmpty()) {
                newest = k;
                newestSaid = said;
            }
        }
        if (newest < 0 || steps.at(newest).step.value("change").toString() == "deleted")
            continue;
        const Step& expected = steps.at(newest).step;
        const QStringList differ = stateDifferences(record.content, expected);
        if (differ.isEmpty()) {
            // A change of a person that an undo or redo took back: that action explains it.
            if (lastChange && lastChangeAt < newest && ServiceLedger::byUndoOrRedo(expected)) {
                ++counts->undone;
                qInfo("excused: hub %d %s %s at %lld no longer stands: %s %lld ms after put the record's earlier state back",
                      lastChange->hub + 1, qPrintable(lastChange->what), qPrintable(shape), qint64(lastChange->at), qPrintable(newestSaid),
                      qint64(expected.value("at").toDouble() - lastChange->at));
            }
            continue;
        }
        if (m_overwrittenSeen.contains(record.id + ' ' + QString::number(expected.value("requestNo").toInt())))
            continue;
        m_overwrittenSeen.insert(record.id + ' ' + QString::number(expected.value("requestNo").toInt()));
        ++tally.overwritten;
        QStringList after;
        for (int k = newest + 1; k < steps.size(); ++k) {
            const Step& step = steps.at(k).step;
            const QStringList changed = stateDifferences(step, expected);
            after.append(QStringLiteral("%1 %2 by hub %3 (%4, #%5) %6 ms after: %7")
                             .arg(steps.at(k).record.left(8), step.value("change").toString())
                             .arg(hubIndex(step.value("hub").toString()) + 1)
                             .arg(step.value("request").toString().section('/', -2))
                             .arg(step.value("requestNo").toInt())
                             .arg(qint64(step.value("at").toDouble() - expected.value("at").toDouble()))
                             .arg(changed.isEmpty() ? QStringLiteral("the same state") : changed.join("; ")));
        }
        qInfo("the service ends with %s (shape %s on %s) otherwise than the newest action of a person left it, %s (#%d at %lld): %s; "
              "the writes after it: %s; the service: %s; the hubs: %s",
              qPrintable(record.id), qPrintable(shape), qPrintable(boardName(record.board)), qPrintable(newestSaid),
              expected.value("requestNo").toInt(), qint64(expected.value("at").toDouble()), qPrintable(differ.join("; ")),
              qPrintable(after.isEmpty() ? QStringLiteral("none") : after.join(", ")), qPrintable(shapeHistory(shape)),
              qPrintable(shapeEvents(shape)));
    }
    return tally;
}

// Each hub's screen right after each load it asked for had ended, and as each switch left the
// board, against the service's record of the board at that moment: what a reload would mend is
// seen before it does. Only shapes the service's records left still around that moment are
// compared (no step of any record of the shape from m_screenQuietMs before to as long after: a change
// on its way, another hub's or this hub's own, is not the screen's fault), and only
// shapes at rest on the screen (a shape held, drawn or in a passing state is seen at rest later).
ConvergenceOracle::Tally ConvergenceOracle::checkScreens(ScreenCounts* counts)
{
    Tally tally;
    // The board each shape was made (or drawn, a stroke left unfinished included) on: a shape of
    // another board on the screen, listed or not, is never right, whatever the service did around.
    QHash<QString, QPair<int, QString>> madeOn = _makers();
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n))
            if (event.value("abandoned").toString() == "stroke" && event.contains("board"))
                madeOn.insert(event.value("shape").toString(), { n, event.value("board").toString() });
    auto elsewhere = [&madeOn](const QString& shape, const QString& board) {
        const QString made = madeOn.value(shape).second;
        return !made.isEmpty() && made != board;
    };
    // When each shape was made: one made around a screen may be shown before its creation is
    // stored, or never stored (its board deleted meanwhile), which the record check judges.
    QHash<QString, double> madeAt;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n)) {
            const QString op = event.value("made").toString();
            if (op == "draw" || op == "picture" || op == "stroke" || op == "text")
                madeAt.insert(event.value("shape").toString(), event.value("at").toDouble());
        }
    for (int n = 0; n < 3; ++n) {
        for (const QJsonObject& event : _seedEvents(n)) {
            if (!event.contains("screen"))
                continue;
            const QString when = event.value("screen").toString();
            const QString board = event.value("board").toString();
            const double at = event.value("at").toDouble();
            ++(when == "loaded" ? counts->loaded : counts->leaving);
            const QString said = QStringLiteral("hub %1 %2 %3 at %4").arg(n + 1)
                                     .arg(when == "loaded" ? QStringLiteral("having loaded") : QStringLiteral("leaving"))
                                     .arg(boardName(board)).arg(qint64(at));
            // The shapes the service held on the board then: the record and its state.
            QHash<QString, QPair<QString, Step>> held;
            for (const QString& record : m_ledger.historyRecords()) {
                const QList<Step>& steps = m_ledger.history(record);
                if (steps.first().value("board").toString() != board)
                    continue;
                const Step* last = nullptr;
                for (const Step& step : steps)
                    if (step.value("at").toDouble() <= at)
                        last = &step;
                if (last && last->value("change").toString() != "deleted")
                    held.insert(m_ledger.shapeOf(record), { record, *last });
            }
            auto still = [&](const QString& shape) {
                for (const QString& record : m_ledger.recordsOf(shape))
                    for (const Step& step : m_ledger.history(record)) {
                        const double t = step.value("at").toDouble();
                        if (t >= at - m_screenQuietMs && t <= at + m_screenQuietMs)
                            return false;
                    }
                return true;
            };
            QSet<QString> shown;
            for (const QJsonValue& stray : event.value("dump")["strays"].toArray())
                if (elsewhere(stray["id"].toString(), board)) {
                    ++tally.ghosts;
                    qInfo("%s shows %s (type %d) at (%g, %g), which its board does not list, drawn on %s by hub %d", qPrintable(said),
                          qPrintable(stray["id"].toString()), stray["type"].toInt(), stray["x"].toDouble(), stray["y"].toDouble(),
                          qPrintable(boardName(madeOn.value(stray["id"].toString()).second)),
                          madeOn.value(stray["id"].toString()).first + 1);
                }
            for (const QJsonValue& value : event.value("dump")["shapes"].toArray()) {
                const QJsonObject shape = value.toObject();
                const QString id = shape.value("id").toString();
                if (!shape.value("removed").toBool() && elsewhere(id, board)) {
                    ++tally.misplaced;
                    qInfo("%s lists %s (state %s), made on %s by hub %d; %s", qPrintable(said), qPrintable(id),
                          qPrintable(stateName(shape.value("state").toInt())), qPrintable(boardName(madeOn.value(id).second)),
                          madeOn.value(id).first + 1, qPrintable(hubHistory(n, id)));
                    continue;
                }
                if (shape.value("removed").toBool() || !shape.value("visible").toBool() || shape.value("state").toInt() != 1)
                    continue;
                shown.insert(id);
                const bool madeThen = madeAt.contains(id) && qAbs(madeAt.value(id) - at) <= m_screenQuietMs;
                if (!still(id) || (madeThen && !held.contains(id))) {
                    ++counts->unsettled;
                    continue;
                }
                ++counts->shapes;
                if (!held.contains(id)) {
                    ++tally.ghosts;
                    qInfo("%s shows %s (%s), which the service did not hold then; %s; the service: %s", qPrintable(said), qPrintable(id),
                          qPrintable(shape.value("external").toString()), qPrintable(hubHistory(n, id)), qPrintable(shapeHistory(id)));
                    continue;
                }
                const auto& [record, state] = held.value(id);
                QStringList differ = differences(shape.value("content").toObject(), state, true);
                if (shape.value("external").toString() != record)
                    differ.prepend(QStringLiteral("shown as record %1").arg(shape.value("external").toString()));
                differ += screenDifferences(shape);
                if (!differ.isEmpty()) {
                    ++tally.different;
                    qInfo("%s shows %s otherwise than its record %s then: %s; shows v%lld; %s; the service: %s", qPrintable(said), qPrintable(id),
                          qPrintable(record), qPrintable(differ.join("; ")), qint64(shape.value("version").toDouble()),
                          qPrintable(hubHistory(n, id)), qPrintable(recordHistory(record)));
                }
            }
            for (auto it = held.cbegin(); it != held.cend(); ++it) {
                if (shown.contains(it.key()) || !still(it.key()))
                    continue;
                // Shown, but held or passing: seen at rest later.
                bool listed = false;
                for (const QJsonValue& value : event.value("dump")["shapes"].toArray())
                    listed |= value["id"].toString() == it.key() && !value["removed"].toBool();
                if (listed)
                    continue;
                ++counts->shapes;
                ++tally.lost;
                qInfo("%s lacks %s (%s), which the service held then; %s; the service: %s", qPrintable(said), qPrintable(it.key()),
                      qPrintable(it.value().first), qPrintable(hubHistory(n, it.key())), qPrintable(recordHistory(it.value().first)));
            }
        }
    }
    return tally;
}
