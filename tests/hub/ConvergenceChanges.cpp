// The convergence oracle's checks of what people did: every change a person made (a place let go
// at, a style, a text) and every erasure against what the service acknowledged from that hub, and
// the final record of every shape against the newest action of a person on it.

#include "tests/hub/ConvergenceOracle.h"
#include "tests/hub/ConvergenceOracleParts.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <limits>

using namespace convergence;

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
// was not known, or an earlier write of the shape was still on its way, kHoldMs; or the update it
// waited behind had been answered just before, kSentAfterAnswerMs), or its last try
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
    // Until when an update of the shape the hub sent before it could send this change was on its
    // way: one that went through from the change on did not carry the change, which no write of the
    // hub stored (the change waited behind it).
    double busyUntil = 0;
    for (const ServiceLedger::Write& write : m_ledger.writes()) {
        if (write.arrived >= removal.at || write.board != board || hubIndex(write.hub) != hub || !_touches(write, shape)
            || write.method != (creation ? QLatin1String("POST") : QLatin1String("PUT")))
            continue;
        const double answered = qMax(write.at, write.arrived);
        if (!creation && write.succeeded()) {
            if (answered >= at - 50)
                busyUntil = qMax(busyUntil, answered);
        } else if (write.arrived >= at - 50) {
            // The hub's writes sent from the change on (a drag is written as it is let go).
            last = &write;
        }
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
        if (removal.at <= known + kHoldMs || (busyUntil > 0 && removal.at <= busyUntil + kSentAfterAnswerMs))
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
        const QString gaveUp = _givenUp(change.hub, change.shape, change.since, false);
        if (!gaveUp.isEmpty()) {
            ++counts->givenUp;
            qInfo("excused: %s, never stored: %s", qPrintable(said), qPrintable(gaveUp));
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


// A message gathers the writes given up within 2 s: one comes by then, with room to spare.
static constexpr double kToldWithinMs = 5000;

QString ConvergenceOracle::_givenUp(int hub, const QString& shape, double at, bool creation) const
{
    const QList<QJsonObject> events = _seedEvents(hub);
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject& event = events.at(i);
        if (event.value("givenUp").toString() != shape || event.value("at").toDouble() < at - 50)
            continue;
        const double gaveUp = event.value("at").toDouble();
        // Only after the service refused every try of it (a write never sent, or one it stored,
        // is no reason to give up).
        int tries = 0;
        bool stored = false;
        for (const ServiceLedger::Write& write : m_ledger.writes())
            if (hubIndex(write.hub) == hub && write.arrived >= at - 50 && write.arrived <= gaveUp && _touches(write, shape)
                && write.method == (creation ? QLatin1String("POST") : QLatin1String("PUT"))) {
                ++tries;
                stored |= write.succeeded();
            }
        if (tries == 0 || stored)
            continue;
        for (int k = i + 1; k < events.size(); ++k)
            if (events.at(k).contains("notStored") && events.at(k).value("at").toDouble() <= gaveUp + kToldWithinMs)
                return QStringLiteral("the hub gave it up at %1 and told the person: \"%2\"").arg(qint64(gaveUp))
                    .arg(events.at(k).value("notStored").toString());
    }
    return QString();
}

ConvergenceOracle::Tally ConvergenceOracle::checkGivenUp(GivenUpCounts* counts)
{
    Tally tally;
    for (int n = 0; n < 3; ++n) {
        const QList<QJsonObject> events = _seedEvents(n);
        for (int i = 0; i < events.size(); ++i) {
            const QJsonObject& event = events.at(i);
            counts->told += event.contains("notStored");
            if (!event.contains("givenUp"))
                continue;
            ++counts->writes;
            const double at = event.value("at").toDouble();
            bool told = false;
            for (int k = i + 1; k < events.size() && !told; ++k)
                told = events.at(k).contains("notStored") && events.at(k).value("at").toDouble() <= at + kToldWithinMs;
            if (!told) {
                ++tally.lost;
                qInfo("hub %d gave up a write of %s at %lld and the person was never told", n + 1,
                      qPrintable(event.value("givenUp").toString()), qint64(at));
            }
        }
    }
    return tally;
}
