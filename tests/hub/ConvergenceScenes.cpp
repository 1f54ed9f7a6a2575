// The convergence test's scenes: a hub brought to a board, and the choreographies that provoke
// the faults the run looks for (a hub leaving while another draws, selections held while another
// hub changes them, a stroke stored twice, switches while another hub draws, batch writes answered
// out of order, group drags, boards deleted under another hub).

#include "tests/hub/tst_convergence.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QTest>

// The hub on the board, loaded. The switch is sent also to a hub that shows the board: a
// switch of its still under way ends there instead.
bool TestConvergence::switchTo(int hub, const QString& board, int timeoutMs)
{
    m_asked[hub] = board;
    const int from = m_hubs[hub]->size();
    sendTo(hub, { { "op", "switch" }, { "board", board } });
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        if (m_hubs[hub]->waitFor([&board](const QJsonObject& event) {
                return event.value("mark").toString() == "loaded" && event.value("board").toString() == board;
            }, from, 1000) >= 0)
            return true;
        // Already there: no load comes. A write of its still waiting is for the checks to judge.
        const QJsonObject dump = dumpOf(hub);
        if (dump.value("board").toString() == board && dump.value("active").toString() == board && !dump.value("loading").toBool()
            && dump.value("queued").toInt() == 0)
            return true;
    }
    return false;
}

bool TestConvergence::getThrough(int hub, int timeoutMs)
{
    const int from = m_hubs[hub]->size();
    m_hubs[hub]->send({ { "op", "idle" } });
    return m_hubs[hub]->waitFor([](const QJsonObject& event) { return event.value("idle").toBool(); }, from, timeoutMs) >= 0;
}

// The stand-in answers the next request of method under the workspace's boards late.
void TestConvergence::answerLate(const char* method, int delayMs)
{
    m_peers.cloud().script({ { "method", method }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                             { "delayMs", delayMs }, { "action", "pass" } });
}

// The next batch write that rule matches is answered delayMs late (stored all the same), the
// one after it is refused at once (500).
void TestConvergence::slowBatchThenRefused(const QJsonObject& rule, int delayMs)
{
    QJsonObject slow = rule, failed = rule;
    slow.insert("delayMs", delayMs);
    slow.insert("action", "pass");
    failed.insert("action", "respond");
    failed.insert("status", 500);
    failed.insert("json", QJsonObject { { "error", "a scripted failure" } });
    m_peers.cloud().script(slow);
    m_peers.cloud().script(failed);
}

// Another hub than hub, on the same board if one is.
int TestConvergence::neighbourOf(int hub, QRandomGenerator& random) const
{
    const int a = (hub + 1) % 3, b = (hub + 2) % 3;
    const bool first = random.bounded(2) == 0;
    if (m_asked[a] == m_asked[hub] && (first || m_asked[b] != m_asked[hub]))
        return a;
    if (m_asked[b] == m_asked[hub])
        return b;
    return first ? a : b;
}

// A long stroke on one hub; once it is under way, the third hub, brought to that board first,
// is asked whether it shows the stroke live, and the leaving hub (never the owner, who lets the
// others in) leaves the workspace and joins again.
void TestConvergence::leaveWhileAnotherDraws(int drawer, int leaver, QRandomGenerator& random)
{
    const int watcher = 3 - drawer - leaver;
    // The drawer's board as the stroke will find it: a switch asked of it before may still be
    // under way, and the watcher would wait on the board it leaves.
    getThrough(drawer, 30000);
    const QString drawn = dumpOf(drawer).value("board").toString();
    if (!drawn.isEmpty() && dumpOf(watcher).value("board").toString() != drawn)
        switchTo(watcher, drawn, 15000);
    const int seq = sendTo(drawer, { { "op", "stroke" }, { "x", int(random.bounded(100, 1500)) }, { "y", int(random.bounded(100, 800)) },
                                     { "dx", int(random.bounded(-300, 300)) }, { "dy", int(random.bounded(-200, 200)) },
                                     { "ms", 1800 }, { "steps", 18 } });
    const int away = int(random.bounded(400, 1500));
    const int at = waitForOutcome(drawer, seq, [](const QJsonObject& event) { return event.contains("stroking") || event.contains("skipped"); },
                                  20000);
    if (at < 0 || !m_hubs[drawer]->events().at(at).contains("stroking")) {
        // No stroke to watch (the drawer could not start one): the hub leaves all the same.
        sendTo(leaver, { { "op", "leave" }, { "away", away } });
        return;
    }
    const QString stroke = m_hubs[drawer]->events().at(at).value("stroking").toString();
    const QString board = dumpOf(drawer).value("board").toString();
    // The third hub, on that board, shows the stroke while it is drawn: asked until the stroke
    // ends.
    QJsonObject dump = dumpOf(watcher);
    if (!board.isEmpty() && dump.value("board").toString() == board) {
        while (dump.value("remoteDrawings").toInt() == 0
               && waitForOutcome(drawer, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("abandoned"); }, 100)
                      < 0)
            dump = dumpOf(watcher);
        if (dump.value("remoteDrawings").toInt() > 0)
            ++m_liveSeen;
        else
            qInfo("hub %d did not show hub %d's stroke %s live (%s)", watcher + 1, drawer + 1, qPrintable(stroke), qPrintable(unrest(dump)));
    }
    sendTo(leaver, { { "op", "leave" }, { "away", away } });
}

// Hub selects a shape and holds the selection while another hub on its board changes it; then
// lets it go, with a new style (restyle) or without.
// False when no selection could be held (no board, or nothing the band caught alone).
bool TestConvergence::selectWhileAnotherChanges(int hub, bool restyle, QRandomGenerator& random)
{
    const int other = neighbourOf(hub, random);
    const int change = int(random.bounded(3));
    const QJsonObject style = randomStyle(random);
    const QJsonObject otherStyle = randomStyle(random);
    const QPoint to(int(random.bounded(3000)), int(random.bounded(1800)));
    // The other hub on the selecting hub's board, as they show them now.
    const QString board = dumpOf(hub).value("board").toString();
    if (board.isEmpty() || (dumpOf(other).value("board").toString() != board && !switchTo(other, board, 15000)))
        return false;
    // Held long enough that the other hub's change has been still at the service, as the oracle
    // wants it for a screen, when the board is left (its deadline plus 1.7 s).
    QJsonObject select { { "op", "select" }, { "pick", int(random.bounded(1000)) }, { "ms", m_deadlineMs + 3200 },
                         { "then", restyle ? "restyle" : "release" } };
    for (auto it = style.begin(); it != style.end(); ++it)
        select.insert(it.key(), it.value());
    const int seq = sendTo(hub, select);
    const int at = waitForOutcome(hub, seq, [](const QJsonObject& event) { return event.contains("selecting") || event.contains("skipped"); },
                                  20000);
    if (at < 0 || !m_hubs[hub]->events().at(at).contains("selecting"))
        return false;
    const QString shape = m_hubs[hub]->events().at(at).value("selecting").toString();
    QJsonObject command;
    if (change == 0)
        command = { { "op", "move" }, { "shape", shape }, { "x", to.x() }, { "y", to.y() } };
    else if (change == 1)
        command = QJsonObject { { "op", "restyle" }, { "shape", shape } };
    else
        command = { { "op", "drag" }, { "shape", shape }, { "x", to.x() }, { "y", to.y() }, { "ms", 300 } };
    if (change == 1)
        for (auto it = otherStyle.begin(); it != otherStyle.end(); ++it)
            command.insert(it.key(), it.value());
    const int changed = sendTo(other, command);
    const int outcome = waitForOutcome(other, changed, [](const QJsonObject& event) {
        return event.contains("made") || event.contains("skipped");
    }, 10000);
    if (outcome >= 0 && m_hubs[other]->events().at(outcome).contains("made"))
        ++m_selectionsChanged;
    else
        qInfo("hub %d could not change %s while hub %d held it selected: %s", other + 1, qPrintable(shape), hub + 1,
              outcome < 0 ? "no answer" : qPrintable(m_hubs[other]->events().at(outcome).value("reason").toString()));
    // Once the selection has gone, the person goes to another board: the screen it leaves shows
    // whether the change that waited for the hold was applied (a reload would mend it unseen).
    waitForOutcome(hub, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); }, m_deadlineMs + 10000);
    for (const QString& candidate : m_boards)
        if (candidate != board) {
            switchTo(hub, candidate, 15000);
            break;
        }
    return true;
}

// A stroke whose creation the stand-in stores at once but answers (and announces) only after the
// hub's deadline, with another hub watching it drawn: the drawer creates it again, learns the
// second record first and names it in its live commands, while the first record, stored
// earlier, is announced last. Every hub must keep the same one. Tried with each hub in turn as
// the drawer; false when none drew the stroke with another hub on its board.
bool TestConvergence::strokeStoredTwice(int deadlineMs, QRandomGenerator& random)
{
    const int first = int(random.bounded(3));
    const int other = 1 + int(random.bounded(2));
    const QPoint from(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    for (int k = 0; k < 3; ++k)
        if (strokeStoredTwice((first + k) % 3, (first + k + other) % 3, from, deadlineMs))
            return true;
    return false;
}

bool TestConvergence::strokeStoredTwice(int drawer, int watcher, const QPoint& from, int deadlineMs)
{
    const QString board = dumpOf(drawer).value("board").toString();
    if (board.isEmpty() || (dumpOf(watcher).value("board").toString() != board && !switchTo(watcher, board, 15000))) {
        qInfo("hub %d could not watch hub %d draw a stroke stored twice: %s", watcher + 1, drawer + 1,
              board.isEmpty() ? "the drawer shows no board" : "it did not come to the drawer's board");
        return false;
    }
    m_peers.cloud().script({ { "method", "POST" }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                             { "hub", m_accounts[drawer].id }, { "answerDelayMs", deadlineMs + 700 }, { "action", "pass" },
                             { "tag", "stored twice" } });
    const int seq = sendTo(drawer, { { "op", "stroke" }, { "x", from.x() }, { "y", from.y() }, { "dx", 180 }, { "dy", -70 }, { "ms", 400 },
                                     { "steps", 8 } });
    const int watched = m_hubs[watcher]->size();
    const int at = waitForOutcome(drawer, seq, [](const QJsonObject& event) {
        return event.contains("made") || event.contains("abandoned") || event.contains("skipped");
    }, 20000);
    // A rule no creation took (the stroke not drawn) goes: it would hold a later one.
    m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "stored twice" } });
    if (at < 0 || !m_hubs[drawer]->events().at(at).contains("made")) {
        qInfo("hub %d drew no stroke to be stored twice: %s", drawer + 1,
              at < 0 ? "no answer"
                     : QJsonDocument(m_hubs[drawer]->events().at(at)).toJson(QJsonDocument::Compact).constData());
        return false;
    }
    // The watcher stays on the board until it has heard of both records.
    const QString stroke = m_hubs[drawer]->events().at(at).value("shape").toString();
    const QList<QJsonObject>& events = m_hubs[watcher]->events();
    auto heardBoth = [&events, &stroke, watched] {
        return std::count_if(events.cbegin() + watched, events.cend(), [&stroke](const QJsonObject& event) {
                   return event.value("heard").toString() == "created" && event.value("shape").toString() == stroke;
               }) >= 2;
    };
    QElapsedTimer waited;
    waited.start();
    while (!heardBoth() && waited.elapsed() < 2 * deadlineMs + 5000)
        QTest::qWait(20);
    return true;
}

// A hub leaves a board (a switch) as another hub starts a long stroke on it, while the room
// server delivers every live command late (700 ms): the stroke's commands reach the hub after
// it left the board's room, and must change nothing on the board it went to. False when no two
// hubs could be brought to one board.
bool TestConvergence::switchWhileAnotherDraws(QRandomGenerator& random)
{
    const int drawer = int(random.bounded(3));
    const int switcher = (drawer + 1 + int(random.bounded(2))) % 3;
    const int pick = int(random.bounded(1000));
    const QPoint from(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    const QString board = dumpOf(drawer).value("board").toString();
    QStringList others = m_boards;
    others.removeAll(board);
    if (board.isEmpty() || others.isEmpty() || (dumpOf(switcher).value("board").toString() != board && !switchTo(switcher, board, 15000)))
        return false;
    const QString to = others.at(pick % others.size());
    m_realtime.control("POST", "/config", QJsonObject { { "deliveryDelayMs", 700 } });
    const int seq = sendTo(drawer, { { "op", "stroke" }, { "x", from.x() }, { "y", from.y() }, { "dx", 260 }, { "dy", 90 }, { "ms", 1200 },
                                     { "steps", 12 } });
    waitForOutcome(drawer, seq, [](const QJsonObject& event) { return event.contains("stroking") || event.contains("skipped"); }, 20000);
    switchTo(switcher, to, 15000);
    waitForOutcome(drawer, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("abandoned")
                                                                      || event.contains("skipped"); }, 10000);
    // Every command held back is delivered before the delay ends (later ones would overtake
    // them) and before the hub may come back to the board (a connection delivers in order:
    // nothing of its earlier stay can come after it has joined again).
    QElapsedTimer held;
    held.start();
    while (m_realtime.control("GET", "/delayed").toObject().value("commands").toInt() > 0 && held.elapsed() < 10000)
        QTest::qWait(50);
    m_realtime.control("POST", "/config", QJsonObject { { "deliveryDelayMs", 0 } });
    return true;
}

// A hub drags a shape and, while it holds it, switches to another board; tried on each hub in
// turn until one has a shape to take.
void TestConvergence::holdAcrossSwitch(QRandomGenerator& random)
{
    const int first = int(random.bounded(3));
    const int pick = int(random.bounded(1000));
    const QPoint to(int(random.bounded(3000)), int(random.bounded(1800)));
    for (int k = 0; k < 3; ++k) {
        const int hub = (first + k) % 3;
        const QString board = dumpOf(hub).value("board").toString();
        QString other;
        for (const QString& candidate : m_boards)
            if (candidate != board)
                other = candidate;
        if (board.isEmpty() || other.isEmpty())
            continue;
        const int seq = sendTo(hub, { { "op", "drag" }, { "pick", pick }, { "x", to.x() }, { "y", to.y() }, { "ms", 800 },
                                      { "switchTo", other }, { "switchAt", 2 } });
        const int at = waitForOutcome(hub, seq, [](const QJsonObject& event) {
            return event.contains("heldAcross") || event.contains("skipped") || event.contains("made");
        }, 20000);
        if (at >= 0 && m_hubs[hub]->events().at(at).contains("heldAcross")) {
            m_asked[hub] = other;
            return;
        }
    }
}

// How many stored shapes at rest the hub shows.
int TestConvergence::storedShapes(int hub)
{
    int stored = 0;
    for (const QJsonValue& shape : dumpOf(hub).value("shapes").toArray())
        stored += shape["state"].toInt() == 1 && !shape["removed"].toBool() && shape["visible"].toBool()
            && !shape["external"].toString().isEmpty();
    return stored;
}

// One hub's two batch writes in a row (two groups dragged, or two erased, through the band), the
// first answered late (1.5 s) and the second failed at once (500): their answers come in the
// other order than their requests, and a batch's answer names no item. On a hub (from a drawn
// one on) with four stored shapes to take, drawn first where none has; tried on each hub in turn
// until two batches are made; false when none made them.
bool TestConvergence::batchesAnsweredOutOfOrder(bool erase, QRandomGenerator& random)
{
    const int first = int(random.bounded(3));
    const int pick = int(random.bounded(1000));
    const QPoint by(int(random.bounded(-300, 300)), int(random.bounded(-200, 200)));
    const QPoint near(int(random.bounded(100, 1500)), int(random.bounded(100, 800)));
    for (int k = 0; k < 3; ++k) {
        const int hub = (first + k) % 3;
        int stored = storedShapes(hub);
        for (int n = stored; n < 4; ++n)
            sendTo(hub, { { "op", "draw" }, { "n", ++m_drawn[hub] }, { "x", near.x() + 90 * n }, { "y", near.y() + 70 * (n % 2) } });
        QElapsedTimer waited;
        waited.start();
        while ((stored = storedShapes(hub)) < 4 && waited.elapsed() < 20000)
            QTest::qWait(200);
        if (stored < 4)
            continue;
        const QJsonObject rule { { "method", erase ? "DELETE" : "PUT" },
                                 { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                                 { "pathSuffix", "/items/bulk" },
                                 { "hub", m_accounts[hub].id },
                                 { "tag", "batches" } };
        slowBatchThenRefused(rule, 1500);
        int made = 0;
        // The second batch takes other shapes than the first.
        QJsonArray taken;
        for (int batch = 0; batch < 2; ++batch) {
            QJsonObject command { { "op", erase ? "eraseGroup" : "group" }, { "pick", pick + batch * 7 }, { "avoid", taken } };
            if (!erase) {
                command.insert("dx", by.x());
                command.insert("dy", by.y());
                command.insert("ms", 200);
            }
            const int seq = sendTo(hub, command);
            const int at = waitForOutcome(hub, seq, [](const QJsonObject& event) {
                return event.contains("made") || event.contains("skipped") || event.contains("erase");
            }, 20000);
            const QJsonObject outcome = at >= 0 ? m_hubs[hub]->events().at(at) : QJsonObject();
            made += outcome.contains("made") || outcome.value("result").toString() == "made";
            for (const QJsonValue& member : outcome.value("shapes").toArray())
                taken.append(member["shape"]);
        }
        // A rule no batch took (a group the band did not catch) goes: it would fail a later one.
        m_peers.cloud().control("DELETE", "/script", QJsonObject { { "tag", "batches" } });
        if (made == 2)
            return true;
    }
    return false;
}

// A group gathered by the band and dragged, on the first hub (from a drawn one on) whose board
// has two shapes to take.
void TestConvergence::dragGroup(QRandomGenerator& random)
{
    const int first = int(random.bounded(3));
    const int pick = int(random.bounded(1000));
    const QPoint by(int(random.bounded(-300, 300)), int(random.bounded(-200, 200)));
    for (int k = 0; k < 3; ++k) {
        const int hub = (first + k) % 3;
        const int seq = sendTo(hub, { { "op", "group" }, { "pick", pick }, { "dx", by.x() }, { "dy", by.y() }, { "ms", 400 } });
        const int at = waitForOutcome(hub, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); },
                                      20000);
        if (at >= 0 && m_hubs[hub]->events().at(at).contains("made"))
            return;
    }
}

// A hub deletes a board another hub is on, then adds a board, so that three stay.
void TestConvergence::deleteBoardUnderAnother(int deleter, QRandomGenerator& random)
{
    const int other = (deleter + 1 + int(random.bounded(2))) % 3;
    // The board the other hub shows now.
    const QString shown = dumpOf(other).value("board").toString();
    const QString victim = shown.isEmpty() ? m_asked[other] : shown;
    if (dumpOf(deleter).value("board").toString() == victim) {
        QString elsewhere;
        for (const QString& board : m_boards)
            if (board != victim)
                elsewhere = board;
        if (elsewhere.isEmpty() || !switchTo(deleter, elsewhere, 15000))
            return;
    }
    const int seq = sendTo(deleter, { { "op", "deleteBoard" }, { "board", victim } });
    waitForOutcome(deleter, seq, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); }, 15000);
    const int added = sendTo(deleter, { { "op", "addBoard" }, { "title", QStringLiteral("Board %1").arg(++m_boardTitles) } });
    waitForOutcome(deleter, added, [](const QJsonObject& event) { return event.contains("made") || event.contains("skipped"); }, 15000);
    m_ledger->read();
    m_boards = m_ledger->boards();
}

QJsonObject TestConvergence::randomStyle(QRandomGenerator& random)
{
    static const quint32 colors[] = { 0xff000000, 0xffd02020, 0xff2060d0, 0xff20a040, 0xffe0a000, 0x00000000, 0x80808080 };
    QJsonObject style;
    const int which = int(random.bounded(3));
    const auto color = [&random] { return double(qint32(colors[random.bounded(7)])); };
    if (which == 0)
        style.insert("lineColor", color());
    else if (which == 1)
        style.insert("lineWidth", int(random.bounded(1, 18)));
    else
        style.insert("brushColor", color());
    return style;
}
