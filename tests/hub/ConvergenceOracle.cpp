#include "tests/hub/ConvergenceOracle.h"
#include "tests/hub/ConvergenceOracleParts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointF>

#include <algorithm>
#include <limits>

using namespace convergence;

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
            const QString gaveUp = _givenUp(n, shape, event.contains("since") ? event.value("since").toDouble() : at, true);
            if (!gaveUp.isEmpty()) {
                ++m_creationsExcused;
                qInfo("excused: %s, never reached the service: %s", qPrintable(said), qPrintable(gaveUp));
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
            // A picture's Cancel pressed after its upload takes the record its addition makes.
            if (op == "cancelPicture")
                erasures[QString::number(n) + ' ' + event.value("shape").toString()].append(event.value("at").toDouble());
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
                int backBy = -1;
                double lastTaken = 0; // the record's last deletion a hub asked for itself
                for (int j = 0; j < i; ++j) {
                    const Step& earlier = steps.at(j);
                    const QString change = earlier.value("change").toString();
                    if (change == "created" && ServiceLedger::byUndoOrRedo(earlier)) {
                        back = earlier.value("at").toDouble();
                        backBy = hubIndex(earlier.value("hub").toString());
                    } else if (change == "deleted" && !ServiceLedger::byUndoOrRedo(earlier)) {
                        lastTaken = earlier.value("at").toDouble();
                    }
                }
                const auto erasedBy = [&](int eraser) {
                    const QList<double> times = erasures.value(QString::number(eraser) + ' ' + shape);
                    return std::any_of(times.cbegin(), times.cend(), [at, back](double t) { return t <= at + 100 && t >= back - 100; });
                };
                // An erasure the hub still held for the record when its own undo and redo took the
                // record away and back: the service never had the erasure, so it applied them to the
                // record's creation, and the hub deletes the record it brought back as the erased
                // shape stored again. Nothing deleted the record for the erasure before.
                const auto erasureHeldThroughUndo = [&]() {
                    if (backBy != hub || at > back + kErasedAgainDeletedMs)
                        return false;
                    const QList<double> times = erasures.value(QString::number(hub) + ' ' + shape);
                    return std::any_of(times.cbegin(), times.cend(), [back, lastTaken](double t) { return t < back && t > lastTaken; });
                };
                // The hub that made the record deletes it once another hub has erased the shape
                // (that erasure came while the record's creation was on its way).
                const bool drawer = hub >= 0 && hubIndex(steps.first().value("hub").toString()) == hub
                    && !ServiceLedger::byUndoOrRedo(steps.first());
                if (erasedBy(hub) || (drawer && (erasedBy(0) || erasedBy(1) || erasedBy(2)))) {
                    ++counts->erasures;
                    explained = "erasure";
                } else if (erasureHeldThroughUndo()) {
                    ++counts->erasures;
                    explained = "erasure";
                    qInfo("the deletion of %s by hub %d at %lld is its erasure, held while its undo or redo took the record away "
                          "and back; %s",
                          qPrintable(record), hub + 1, qint64(at), qPrintable(shapeHistory(shape)));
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
