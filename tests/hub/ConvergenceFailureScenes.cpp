// The convergence test's scenes of writes that fail: writes the service refuses for good, an undo
// pressed while the move before it is on its way, a picture cancelled once its upload is through,
// a hub quitting with a retry waiting, and two updates of one record made close together. Each
// starts from rest (every hub through its commands, the service still), so that what it checks is
// its own doing; what the oracle cannot judge from the records alone is checked here and counted in
// m_sceneTally.

#include "tests/hub/tst_convergence.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

namespace {

constexpr int kWaitMs = 30000;

} // namespace

QString TestConvergence::itemsPath(const QString& board) const
{
    return "/sec/hub/workspaces/" + m_workspace + "/boards/" + board + "/items";
}

// The stand-in's rule for the hub's updates of the rectangle's record: what rule says to do.
void TestConvergence::scriptUpdatesOf(int hub, const OwnShape& own, QJsonObject rule)
{
    rule.insert("method", "PUT");
    rule.insert("path", itemsPath(own.board) + '/' + own.external);
    rule.insert("hub", m_accounts[hub].id);
    m_peers.cloud().script(rule);
}

bool TestConvergence::settle()
{
    std::array<QJsonObject, 3> dumps;
    QString why;
    if (rest(&dumps, &why))
        return true;
    qInfo("a failure scene did not start: %s", qPrintable(why));
    return false;
}

TestConvergence::OwnShape TestConvergence::drawStored(int hub, const QPoint& at)
{
    OwnShape own;
    const int seq = sendTo(hub, { { "op", "draw" }, { "n", ++m_drawn[hub] }, { "x", at.x() }, { "y", at.y() } });
    const int made = waitForOutcome(hub, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); },
                                    kWaitMs);
    if (made < 0 || !m_hubs[hub]->events().at(made).contains("made"))
        return own;
    const QString shape = m_hubs[hub]->events().at(made).value("shape").toString();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        const QJsonObject dump = dumpOf(hub);
        for (const QJsonValue& listed : dump.value("shapes").toArray())
            if (listed["id"].toString() == shape && listed["state"].toInt() == 1 && !listed["external"].toString().isEmpty()) {
                own.shape = shape;
                own.external = listed["external"].toString();
                own.board = dump.value("board").toString();
                return own;
            }
        QTest::qWait(100);
    }
    return own;
}

// The first event of the hub from `from` on that names the shape under key.
int TestConvergence::eventNaming(int hub, const char* key, const QString& shape, int from, int timeoutMs)
{
    const QString name = QString::fromLatin1(key);
    return m_hubs[hub]->waitFor([&name, &shape](const QJsonObject& event) { return event.value(name).toString() == shape; }, from,
                                timeoutMs);
}

// A move of a stored rectangle refused as stale (412) and a new rectangle refused as a conflict
// (409), every time, on one hub: each is given up after its attempts (tried again every few
// milliseconds here), the board put back to what the service holds (the oracle compares the screens
// at rest) and the person told.
bool TestConvergence::refusedForGood(QRandomGenerator& random)
{
    const int hub = int(random.bounded(3));
    const QPoint near(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    const QPoint to(int(random.bounded(3000)), int(random.bounded(1800)));
    if (!settle())
        return false;
    const OwnShape own = drawStored(hub, near);
    if (own.shape.isEmpty())
        return false;
    const QString hubId = m_accounts[hub].id;
    m_hubs[hub]->send({ { "op", "retryDelay" }, { "ms", 5 } });
    scriptUpdatesOf(hub, own, { { "times", -1 }, { "status", 412 }, { "json", QJsonObject() }, { "tag", "refused" } });
    m_peers.cloud().script({ { "method", "POST" }, { "path", itemsPath(own.board) }, { "hub", hubId }, { "times", -1 },
                             { "status", 409 }, { "json", QJsonObject() }, { "tag", "refused" } });
    const int from = m_hubs[hub]->size();
    sendTo(hub, { { "op", "move" }, { "shape", own.shape }, { "x", to.x() }, { "y", to.y() } });
    const int drawn = sendTo(hub, { { "op", "draw" }, { "n", ++m_drawn[hub] }, { "x", near.x() + 100 }, { "y", near.y() } });
    const int made = waitForOutcome(hub, drawn, [](const QJsonObject& event) { return event.contains("made"); }, kWaitMs);
    const QString refusedShape = made >= 0 ? m_hubs[hub]->events().at(made).value("shape").toString() : QString();
    const bool movedGone = eventNaming(hub, "givenUp", own.shape, from, kWaitMs) >= 0;
    const bool drawnGone = !refusedShape.isEmpty() && eventNaming(hub, "givenUp", refusedShape, from, kWaitMs) >= 0;
    m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "refused" } });
    m_hubs[hub]->send({ { "op", "retryDelay" }, { "ms", kRetryDelayMs } });
    if (!movedGone || !drawnGone) {
        ++m_sceneTally.stuck;
        qInfo("hub %d did not give up a write the service refused every time (the move of %s: %s; the new rectangle %s: %s)", hub + 1,
              qPrintable(own.shape), movedGone ? "given up" : "not given up", qPrintable(refusedShape),
              drawnGone ? "given up" : "not given up");
        return false;
    }
    return true;
}

// A stored rectangle moved, its update answered late (0.8 s), and undo pressed at once: the undo
// waits for the move, and the service's undo takes the move back. The rectangle's record ends
// where it was drawn; an undo sent beside the move would take the rectangle's creation back (or
// another step) instead.
bool TestConvergence::undoRightAfterMove(QRandomGenerator& random)
{
    const int hub = int(random.bounded(3));
    const QPoint near(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    const QPoint to(int(random.bounded(3000)), int(random.bounded(1800)));
    if (!settle())
        return false;
    const OwnShape own = drawStored(hub, near);
    if (own.shape.isEmpty())
        return false;
    scriptUpdatesOf(hub, own, { { "delayMs", 800 }, { "action", "pass" }, { "tag", "late" } });
    sendTo(hub, { { "op", "move" }, { "shape", own.shape }, { "x", to.x() }, { "y", to.y() } });
    sendTo(hub, { { "op", "undo" } });
    if (!settle())
        return false;
    m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "late" } });
    m_ledger->read();
    for (const Record& record : m_ledger->records())
        if (record.id == own.external) {
            const QJsonObject position = record.content.value("position").toObject();
            if (qRound(position.value("x").toDouble()) == near.x() && qRound(position.value("y").toDouble()) == near.y())
                return true;
            ++m_sceneTally.different;
            qInfo("hub %d's undo right after its move of %s did not take the move back: the record is at (%g, %g), drawn at (%d, %d), "
                  "moved to (%d, %d); %s",
                  hub + 1, qPrintable(own.shape), position.value("x").toDouble(), position.value("y").toDouble(), near.x(), near.y(),
                  to.x(), to.y(), qPrintable(m_oracle->shapeHistory(own.shape)));
            return false;
        }
    ++m_sceneTally.lost;
    qInfo("hub %d's undo right after its move of %s took the rectangle away: %s", hub + 1, qPrintable(own.shape),
          qPrintable(m_oracle->shapeHistory(own.shape)));
    return false;
}

// A picture placed, its item addition answered late (1.5 s), and the storing overlay's Cancel
// pressed once the upload is through: the service ends holding no record of it, and no hub shows
// it (the screens at rest).
bool TestConvergence::pictureCancelledAfterUpload(QRandomGenerator& random)
{
    const int hub = int(random.bounded(3));
    const QPoint at(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    if (!settle())
        return false;
    const QString board = dumpOf(hub).value("board").toString();
    if (board.isEmpty())
        return false;
    m_peers.cloud().script({ { "method", "POST" }, { "path", itemsPath(board) }, { "hub", m_accounts[hub].id }, { "delayMs", 1500 },
                             { "action", "pass" }, { "tag", "late" } });
    const int seq = sendTo(hub, { { "op", "picture" }, { "n", ++m_drawn[hub] }, { "x", at.x() }, { "y", at.y() }, { "cancelAfterUpload", true } });
    const int cancelled = waitForOutcome(hub, seq, [](const QJsonObject& event) {
        return event.value("made").toString() == "cancelPicture" || event.contains("skipped");
    }, kWaitMs);
    const bool pressed = cancelled >= 0 && m_hubs[hub]->events().at(cancelled).contains("made");
    const QString shape = pressed ? m_hubs[hub]->events().at(cancelled).value("shape").toString() : QString();
    const bool rested = settle();
    m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "late" } });
    if (!pressed || !rested)
        return false;
    m_ledger->read();
    for (const Record& record : m_ledger->records())
        if (record.shape() == shape) {
            ++m_sceneTally.ghosts;
            qInfo("picture %s, cancelled on hub %d after its upload, is stored as %s: %s", qPrintable(shape), hub + 1, qPrintable(record.id),
                  qPrintable(m_oracle->shapeHistory(shape)));
            return false;
        }
    return true;
}

// A hub (never the owner, who lets the others in) moves a stored rectangle; the move is refused
// once (500) and waits for its retry (3 s); the person quits. The program's end sends it at once
// and waits for it: once the process has ended the service holds the move. The hub is started
// again and joins the workspace again.
bool TestConvergence::quitWithRetryWaiting(QRandomGenerator& random)
{
    const int hub = 1 + int(random.bounded(2));
    const QPoint near(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    const QPoint to(int(random.bounded(3000)), int(random.bounded(1800)));
    if (!settle())
        return false;
    const OwnShape own = drawStored(hub, near);
    if (own.shape.isEmpty())
        return false;
    m_hubs[hub]->send({ { "op", "retryDelay" }, { "ms", 3000 } });
    scriptUpdatesOf(hub, own, { { "status", 500 }, { "json", QJsonObject { { "error", "a scripted failure" } } }, { "tag", "once" } });
    sendTo(hub, { { "op", "move" }, { "shape", own.shape }, { "x", to.x() }, { "y", to.y() } });
    QElapsedTimer waited;
    waited.start();
    while (dumpOf(hub).value("retries").toInt() == 0 && waited.elapsed() < 2500)
        QTest::qWait(20);
    const bool waiting = waited.elapsed() < 2500;
    sendTo(hub, { { "op", "quit" } });
    waited.restart();
    while (m_hubs[hub]->isRunning() && waited.elapsed() < 15000)
        QTest::qWait(50);
    m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "once" } });
    bool stored = false;
    if (!m_hubs[hub]->isRunning()) {
        m_ledger->read();
        for (const Record& record : m_ledger->records())
            if (record.id == own.external) {
                const QJsonObject position = record.content.value("position").toObject();
                stored = qRound(position.value("x").toDouble()) == to.x() && qRound(position.value("y").toDouble()) == to.y();
            }
        if (!stored) {
            ++m_sceneTally.lost;
            qInfo("hub %d quit with the move of %s to (%d, %d) %s: the service does not hold it; %s", hub + 1, qPrintable(own.shape),
                  to.x(), to.y(), waiting ? "waiting for its retry" : "on its way", qPrintable(m_oracle->shapeHistory(own.shape)));
        }
    }
    // Back, as a person starts the program again and joins.
    if (m_hubs[hub]->isRunning() || !m_hubs[hub]->restart()) {
        qInfo("hub %d did not end on quit, or did not start again (%s)", hub + 1, qPrintable(m_hubs[hub]->ending()));
        return false;
    }
    const int from = m_hubs[hub]->size();
    if (m_hubs[hub]->waitForMark("signedIn", from) < 0)
        return false;
    m_hubs[hub]->send({ { "op", "join" }, { "hub", m_accounts[0].id } });
    if (m_hubs[hub]->waitForMark("loaded", from, 60000) < 0)
        return false;
    m_hubs[hub]->send({ { "op", "deadline" }, { "ms", m_deadlineMs } });
    switchTo(hub, own.board);
    return stored && waiting;
}

// Two changes of one stored rectangle close together from one hub, a move answered late (0.7 s)
// and a restyle right after it: the restyle waits behind the move. Sent beside it, it would be
// stored first and the move's later write would take the restyle back (the oracle's final records
// and screens). The restyle's band may catch another shape beside the rectangle: then it is tried
// again with a new rectangle elsewhere, up to three times (the places drawn first).
bool TestConvergence::closeUpdatesOfOneRecord(QRandomGenerator& random)
{
    const int hub = int(random.bounded(3));
    std::array<QPoint, 3> nears, tos;
    for (int k = 0; k < 3; ++k) {
        nears[k] = QPoint(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
        tos[k] = QPoint(int(random.bounded(60, 1700)), int(random.bounded(60, 900)));
    }
    QJsonObject restyle = randomStyle(random);
    // A line width the new rectangle has not: the restyle always changes it.
    restyle.insert("lineWidth", int(random.bounded(2, 18)));
    restyle.insert("op", "restyle");
    if (!settle())
        return false;
    for (int k = 0; k < 3; ++k) {
        const OwnShape own = drawStored(hub, nears[k]);
        if (own.shape.isEmpty())
            continue;
        scriptUpdatesOf(hub, own, { { "delayMs", 700 }, { "action", "pass" }, { "tag", "late" } });
        sendTo(hub, { { "op", "move" }, { "shape", own.shape }, { "x", tos[k].x() }, { "y", tos[k].y() } });
        restyle.insert("shape", own.shape);
        const int seq = sendTo(hub, restyle);
        const int made = waitForOutcome(hub, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); },
                                        kWaitMs);
        m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "late" } });
        if (made >= 0 && m_hubs[hub]->events().at(made).contains("made"))
            return true;
    }
    return false;
}
