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
}

QString ConvergenceOracle::Tally::text() const
{
    return QStringLiteral("%1 lost, %2 duplicated, %3 misplaced, %4 different, %5 ghosts, %6 stuck")
        .arg(lost)
        .arg(duplicated)
        .arg(misplaced)
        .arg(different)
        .arg(ghosts)
        .arg(stuck);
}

ConvergenceOracle::ConvergenceOracle(const ServiceLedger& ledger, const std::array<QString, 3>& hubIds, EventsOf events,
                                     ServedDigest served)
    : m_ledger(ledger)
    , m_hubIds(hubIds)
    , m_events(std::move(events))
    , m_served(std::move(served))
{
}

void ConvergenceOracle::beginSeed(double start, const std::array<int, 3>& from)
{
    m_seedStart = start;
    m_from = from;
    m_checks.clear();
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
ConvergenceOracle::Tally ConvergenceOracle::checkDuplicates(const QString& when)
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
    // Every shape made in this seed reached the service, unless a person erased it or its board
    // was deleted first.
    QSet<QString> erased;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_events(n))
            if (event.value("result").toString() == "made")
                erased.insert(event.value("erase").toString());
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : _seedEvents(n)) {
            const QString op = event.value("made").toString();
            const QString shape = event.value("shape").toString();
            if ((op == "draw" || op == "picture" || op == "stroke" || op == "text") && !created.contains(shape) && !erased.contains(shape)
                && m_ledger.boards().contains(event.value("board").toString())) {
                ++tally.lost;
                qInfo("shape %s, made (%s) by hub %d on %s, never reached the service; %s", qPrintable(shape), qPrintable(op), n + 1,
                      qPrintable(boardName(event.value("board").toString())), qPrintable(hubHistory(n, shape)));
            }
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
            } else if (explained != "settled") {
                counts->byPerson[record].append(at);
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
// heard of it yet, deleted the later record: both go, as the person meant).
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
        if ((theirs < mine || (theirs == mine && other < record))
            && (m_ledger.existedAt(other, at) || _deletedBetween(other, at - kSettleCrossingMs, at)))
            return true;
    }
    return false;
}

// What the hubs made against what the service acknowledged from them.
ConvergenceOracle::Tally ConvergenceOracle::checkMade(const DeletionCounts& deletions, MadeCounts* counts)
{
    Tally tally;
    // The records a change of the shape (named external, if any) went to.
    auto recordsFor = [this](const QString& shape, const QString& external) {
        return external.isEmpty() ? m_ledger.recordsOf(shape) : QStringList { external };
    };
    // A step of those records by the hub from the time on that the predicate takes.
    auto acknowledged = [this](const QStringList& records, int hub, double since, const std::function<bool(const Step&)>& takes) {
        for (const QString& record : records)
            for (const Step& step : m_ledger.history(record))
                if (hubIndex(step.value("hub").toString()) == hub && step.value("at").toDouble() >= since - 100
                    && step.value("change").toString() != "deleted" && takes(step))
                    return true;
        return false;
    };
    // One of the records deleted by a person between the change and the next check.
    auto deletedByPerson = [&deletions, this](const QStringList& records, double since, double at) {
        const double until = _checkAfter(at);
        for (const QString& record : records)
            for (double t : deletions.byPerson.value(record))
                if (t >= since - 100 && t <= until)
                    return true;
        return false;
    };
    // What the hub's steps of those records stored of the keys a check compares.
    auto storedBy = [this](const QStringList& records, int hub, double since, const QStringList& keys) {
        QStringList stored;
        for (const QString& record : records)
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
    // The places the hub let the shape go at after its event number index, each with the
    // event, while the shape had no record yet (the hub sends its state once the record
    // exists: the last place only).
    auto laterPlaces = [this](int hub, int index, const QString& shape) {
        QList<QPair<QJsonObject, QPointF>> places;
        const QList<QJsonObject> events = _seedEvents(hub);
        for (int i = index + 1; i < events.size(); ++i) {
            const QJsonObject& later = events.at(i);
            const QString op = later.value("made").toString();
            if ((op == "move" || op == "drag") && later.value("shape").toString() == shape)
                places.append({ later, QPointF(later.value("x").toDouble(), later.value("y").toDouble()) });
            else if (op == "group")
                for (const QJsonValue& member : later.value("shapes").toArray())
                    if (member["shape"].toString() == shape)
                        places.append({ later, QPointF(member["x"].toDouble(), member["y"].toDouble()) });
        }
        return places;
    };
    // A place let go at before the shape had a record, followed by another place the hub let
    // it go at that the service stored from it: the first one was rightly superseded.
    auto supersededPlace = [&](int hub, int index, const QString& shape, const QString& external, double since) {
        if (!external.isEmpty())
            return false;
        for (const auto& [later, at] : laterPlaces(hub, index, shape))
            if (acknowledged(recordsFor(shape, QString()), hub, since,
                             [at = at](const Step& step) { return samePlace(positionOf(step), at); }))
                return true;
        return false;
    };
    // The style a restyle gave, and whether a step stored it.
    auto styleOf = [](const QJsonObject& event) {
        return QJsonObject { { "lineColor", event.value("lineColor") }, { "lineWidth", event.value("lineWidth") },
                             { "brushColor", event.value("brushColor") } };
    };
    auto storesStyle = [](const QJsonObject& style) {
        return [style](const Step& step) {
            // A shape made without a line width (a text box, a picture) stores -1, which it
            // shows as 0, as it does again once read back from its record.
            const int width = qMax(0, step.value("lineWidth").toInt(-1));
            return step.value("lineColor") == style.value("lineColor") && step.contains("lineWidth")
                && width == style.value("lineWidth").toInt(-1) && step.value("brushColor") == style.value("brushColor");
        };
    };
    // A style given before the shape had a record, followed by another style the hub gave it
    // that the service stored from it: the first one was rightly superseded, as a place is.
    auto supersededStyle = [&](int hub, int index, const QString& shape, const QString& external, double since) {
        if (!external.isEmpty())
            return false;
        const QList<QJsonObject> events = _seedEvents(hub);
        for (int i = index + 1; i < events.size(); ++i) {
            const QJsonObject& later = events.at(i);
            const QString op = later.value("made").toString();
            if (later.value("shape").toString() == shape && (op == "restyle" || (op == "select" && later.value("restyled").toBool()))
                && acknowledged(recordsFor(shape, QString()), hub, since, storesStyle(styleOf(later))))
                return true;
        }
        return false;
    };
    int eventIndex = -1;
    enum class Kind { Other, Place, Style };
    auto verify = [&](int hub, const QJsonObject& event, const QString& shape, const QString& external, const QString& what,
                      const std::function<bool(const Step&)>& takes, int* count, const QStringList& keys = QStringList(),
                      Kind kind = Kind::Other) {
        ++*count;
        const double since = event.contains("since") ? event.value("since").toDouble() : event.value("at").toDouble() - 500;
        const QStringList records = recordsFor(shape, external);
        if (acknowledged(records, hub, since, takes))
            return;
        if ((kind == Kind::Place && supersededPlace(hub, eventIndex, shape, external, since))
            || (kind == Kind::Style && supersededStyle(hub, eventIndex, shape, external, since))) {
            ++counts->superseded;
            return;
        }
        // A change of a shape whose board was deleted since has nothing left to reach.
        if (deletedByPerson(records, since, event.value("at").toDouble()) || !m_ledger.boards().contains(event.value("board").toString())) {
            ++counts->excused;
            return;
        }
        ++tally.lost;
        qInfo("hub %d %s %s (record %s) at %lld, which the service never stored from it; %s; the service: %s%s", hub + 1, qPrintable(what),
              qPrintable(shape), qPrintable(external.isEmpty() ? QStringLiteral("none yet") : external),
              qint64(event.value("at").toDouble()), qPrintable(hubHistory(hub, shape)), qPrintable(shapeHistory(shape)),
              qPrintable(keys.isEmpty() ? QString() : QStringLiteral("; its requests since stored: ") + storedBy(records, hub, since, keys)));
    };
    for (int n = 0; n < 3; ++n) {
        const QList<QJsonObject> events = _seedEvents(n);
        for (eventIndex = 0; eventIndex < events.size(); ++eventIndex) {
            const QJsonObject& event = events.at(eventIndex);
            const QString op = event.value("made").toString();
            const QString shape = event.value("shape").toString();
            const QString external = event.value("external").toString();
            if (event.value("result").toString() == "made") {
                _checkErasure(n, event, &tally);
                ++counts->erasures;
            } else if (op == "move" || op == "drag") {
                const QPointF at(event.value("x").toDouble(), event.value("y").toDouble());
                verify(n, event, shape, external, QStringLiteral("let go (%1) at (%2, %3)").arg(op).arg(at.x()).arg(at.y()),
                       [at](const Step& step) { return samePlace(positionOf(step), at); }, op == "move" ? &counts->moves : &counts->drags,
                       {}, Kind::Place);
            } else if (op == "group") {
                for (const QJsonValue& member : event.value("shapes").toArray()) {
                    const QPointF at(member["x"].toDouble(), member["y"].toDouble());
                    verify(n, event, member["shape"].toString(), member["external"].toString(),
                           QStringLiteral("let go in a group at (%1, %2)").arg(at.x()).arg(at.y()),
                           [at](const Step& step) { return samePlace(positionOf(step), at); }, &counts->groups, {}, Kind::Place);
                }
            } else if (op == "restyle" || (op == "select" && event.value("restyled").toBool())) {
                const QJsonObject style = styleOf(event);
                verify(n, event, shape, external, QStringLiteral("restyled %1").arg(compact(style)), storesStyle(style),
                       &counts->restyles, { "lineColor", "lineWidth", "brushColor" }, Kind::Style);
            } else if (op == "text" || op == "edit") {
                const QString text = event.value("text").toString();
                verify(n, event, shape, external, QStringLiteral("wrote \"%1\" in").arg(text.left(40)),
                       [text](const Step& step) { return step.value("text").toString() == text; }, &counts->texts);
            }
        }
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
