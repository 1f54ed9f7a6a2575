// Three hubs on one workspace keep one state, and show it: each a process of its own
// (sync_hub_driver) with the hub's board synchronisation, on the local service (the cloud stand-in,
// the XMPP server with the hub server stand-in, the real-time room server). A seeded run of mixed
// changes, made as a person makes them through the canvas's tools and gestures: rectangles drawn,
// pictures added, live pen strokes, text boxes written and edited, shapes moved, dragged (while
// another hub tries to move the same shape), selected in groups and dragged together, restyled,
// selected and held while another hub changes them (then the board left), erased alone and in
// groups, undo and redo, board switches (also while a shape is held, and as another hub starts a
// stroke while the room server delivers late), boards deleted while another hub is on them, hubs
// leaving the workspace and joining again while another hub draws and in the middle of their own
// stroke; two hubs lose their XMPP connection once; the stand-in answers late (board loads that a
// switch overtakes, item writes delayed so that answers come in another order, creations answered
// after the hub's deadline, creations stored at once but answered and announced after it, a live
// stroke among them while another hub watches) and fails batch writes at once while an earlier
// one of the same hub is slow (two group drags, and two group erasures, in a row); and the hub
// server holds one hub's announcement of a shape's first record back until its second record's
// has overtaken it (ConvergenceOrderScenes.cpp).
//
// The test drives the hubs and says when to look; ConvergenceOracle judges. At moments spread over
// the run the changes come to rest (every hub has done its commands, shows a board and has nothing
// under way, the service's requests have stopped and none is still being handled, a late one
// included) and each hub's open board, as it stands on the screen, is compared with the service's
// record of the board it was asked to show. At the end of a seed: the service's records against
// its journal, their creators, every deletion matched to a person's action, every change a hub made
// against what the service stored from it, the final record of every shape on every board against
// the newest action of a person on it, and each hub's screen once each load it asked for ended and
// as each switch left a board; then every board loaded again on every hub and compared. Each fault
// is counted and must be 0, and the run must have made most of its operations and a real number
// of drags, strokes, deletions and each kind of scenario (the bounds are printed with the
// tallies).
//
// TESSARY_CONVERGENCE_SEED and TESSARY_CONVERGENCE_OPERATIONS change the run (three seeds of 600
// operations by default; a seed given runs alone); TESSARY_CONVERGENCE_DEADLINE_MS the hubs'
// deadline for an item addition (500 ms by default; a creation the stand-in answers late is
// answered 700 ms after it).

#include "tests/hub/tst_convergence.h"

#include "tests/common/TestEnvironment.h"
#include "tests/hub/PictureDigest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

using Tally = ConvergenceOracle::Tally;

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

int TestConvergence::sendTo(int hub, QJsonObject command, bool contest)
{
    const int seq = ++m_seq;
    command.insert("seq", seq);
    m_sent[hub].insert(seq, { command.value("op").toString(), contest, QString() });
    m_hubs[hub]->send(command);
    return seq;
}

// The index of the first event of command seq that the predicate takes (from its hub's
// events since this seed), or -1 when none comes within the time.
int TestConvergence::waitForOutcome(int hub, int seq, const std::function<bool(const QJsonObject&)>& predicate, int timeoutMs)
{
    return m_hubs[hub]->waitFor([seq, &predicate](const QJsonObject& event) {
        return event.value("seq").toInt(-1) == seq && predicate(event);
    }, m_from[hub], timeoutMs);
}

QJsonObject TestConvergence::dumpOf(int hub)
{
    SyncHubProcess& process = *m_hubs[hub];
    const int from = process.size();
    process.send({ { "op", "dump" } });
    const int at = process.waitFor([](const QJsonObject& event) { return event.contains("dump"); }, from);
    return at < 0 ? QJsonObject() : process.events().at(at).value("dump").toObject();
}

// A hub's log and events in the build's test output: a run of one seed (the short one, or one
// asked for) keeps its own, so that runs side by side do not write over each other's.
QString TestConvergence::logName(int hub)
{
    const QByteArray seed = qgetenv("TESSARY_CONVERGENCE_SEED");
    return seed.isEmpty() ? QStringLiteral("convergence-hub-%1").arg(hub + 1)
                          : QStringLiteral("convergence-seed%1-hub-%2").arg(QString::fromLatin1(seed)).arg(hub + 1);
}

// Why a hub's dump is not at rest, or empty when it is.
QString TestConvergence::unrest(const QJsonObject& dump)
{
    if (dump.isEmpty())
        return QStringLiteral("no answer");
    QStringList why;
    for (const char* flag : { "away", "lost", "gesture", "loading", "unsaved" })
        if (dump.value(flag).toBool())
            why.append(QString::fromLatin1(flag));
    if (dump.value("undoWaiting").toBool())
        why.append(QStringLiteral("undoWaiting"));
    for (const char* count : { "queued", "retries", "pendingUpdates", "pendingDeletions", "pendingPictures", "writes", "reads" })
        if (dump.value(count).toInt() > 0)
            why.append(QStringLiteral("%1 %2").arg(count).arg(dump.value(count).toInt()));
    if (!dump.value("waiting").toArray().isEmpty())
        why.append(QStringLiteral("changes of %1 waiting for their records")
                       .arg(QString::fromUtf8(QJsonDocument(dump.value("waiting").toArray()).toJson(QJsonDocument::Compact))));
    if (dump.value("board").toString().isEmpty())
        why.append(QStringLiteral("no board shown"));
    else if (dump.value("board").toString() != dump.value("active").toString())
        why.append(QStringLiteral("shows another board than its active one"));
    return why.join(", ");
}

// The changes come to rest: every hub has done its commands, shows a board and has nothing
// under way, and the service has taken no request and sent no event for a while. No board is
// loaded again for it. The dumps taken then; false (with why) when that did not come.
bool TestConvergence::rest(std::array<QJsonObject, 3>* dumps, QString* why)
{
    for (int n = 0; n < 3; ++n)
        if (!m_hubs[n]->isRunning()) {
            *why = QStringLiteral("hub %1's process %2 (its log: test-output/%3.log)").arg(n + 1).arg(m_hubs[n]->ending(), logName(n));
            return false;
        }
    for (int n = 0; n < 3; ++n) {
        if (!getThrough(n, 180000)) {
            *why = QStringLiteral("hub %1 did not get through its commands (its stacks: %2)").arg(n + 1).arg(m_hubs[n]->writeStacks());
            return false;
        }
    }
    // The service still (no request under way, none taken and no event sent) for 1.5 s with
    // every hub at rest. A hub that stays busy the same way
    // for 45 s with no write of its waiting for a retry never will be at rest.
    QElapsedTimer waited, still, silent;
    waited.start();
    still.start();
    silent.start();
    int requests = -1, events = -1;
    QString busyBefore;
    while (waited.elapsed() < 120000) {
        QTest::qWait(250);
        QStringList busy;
        bool retrying = false;
        for (int n = 0; n < 3; ++n) {
            (*dumps)[n] = dumpOf(n);
            const QString unrested = unrest((*dumps)[n]);
            // A hub found stuck before, still stuck the same way, is not waited for again.
            if (!unrested.isEmpty() && unrested != m_stuck[n])
                busy.append(QStringLiteral("hub %1: %2").arg(n + 1).arg(unrested));
            retrying |= (*dumps)[n].value("retries").toInt() > 0;
        }
        const QJsonObject counts = m_peers.cloud().control("GET", "/counts").toObject();
        const int nowRequests = counts.value("requests").toInt();
        const int nowEvents = counts.value("events").toInt();
        // A request the stand-in still handles (a creation answered late on purpose, whose hub
        // may have given up on it) is a change on its way: a shape it creates is shown by the
        // hubs before the service holds it.
        const bool serviceBusy = counts.value("underWay").toInt() > 0;
        *why = busy.join("; ");
        if (*why != busyBefore || retrying)
            silent.restart();
        busyBefore = *why;
        if (!busy.isEmpty() && silent.elapsed() > 45000) {
            for (int n = 0; n < 3; ++n)
                m_stuck[n] = unrest((*dumps)[n]);
            return false;
        }
        if (!busy.isEmpty() || serviceBusy || nowRequests != requests || nowEvents != events) {
            requests = nowRequests;
            events = nowEvents;
            still.restart();
            continue;
        }
        if (still.elapsed() >= 1500)
            return true;
    }
    if (why->isEmpty())
        *why = QStringLiteral("the service's requests did not stop");
    return false;
}

// Empty while every hub's process runs, else which one ended and how.
QString TestConvergence::ended() const
{
    for (int n = 0; n < 3; ++n)
        if (!m_hubs[n]->isRunning())
            return QStringLiteral("hub %1's process %2: see test-output/%3.log and .events").arg(n + 1).arg(m_hubs[n]->ending(), logName(n));
    return QString();
}

// A check at rest: each hub's open board as it shows it, against the service's record.
Tally TestConvergence::checkAtRest(const QString& when)
{
    Tally tally;
    std::array<QJsonObject, 3> dumps;
    QString why;
    if (!rest(&dumps, &why)) {
        ++tally.stuck;
        qInfo("%s: the hubs did not come to rest: %s", qPrintable(when), qPrintable(why));
        for (int n = 0; n < 3; ++n)
            if (dumps[n].isEmpty())
                dumps[n] = dumpOf(n);
    } else {
        for (int n = 0; n < 3; ++n)
            if (!m_stuck[n].isEmpty() && unrest(dumps[n]) == m_stuck[n]) {
                ++tally.stuck;
                qInfo("%s: hub %d is still not at rest: %s", qPrintable(when), n + 1, qPrintable(m_stuck[n]));
            }
    }
    m_oracle->restedAt(now());

    m_ledger->read();
    m_boards = m_ledger->boards();
    QSet<QString> shown;
    for (int n = 0; n < 3; ++n)
        shown.insert(dumps[n].value("board").toString());
    tally.add(m_oracle->checkDuplicates(when, shown));
    for (int n = 0; n < 3; ++n) {
        const Tally hub = compareHub(n, dumps[n], when);
        qInfo("%s: hub %d on %s (%d shapes): %s", qPrintable(when), n + 1, qPrintable(boardName(dumps[n].value("board").toString())),
              int(dumps[n].value("shapes").toArray().size()), qPrintable(hub.text()));
        tally.add(hub);
    }
    return tally;
}

// The hub's open board as it stands, against the service's record of the board it asked for:
// the board, then what it shows of it.
Tally TestConvergence::compareHub(int n, const QJsonObject& dump, const QString& when)
{
    Tally tally;
    const QString hub = QStringLiteral("%1: hub %2").arg(when).arg(n + 1);
    const QString board = dump.value("board").toString();
    const QString active = dump.value("active").toString();
    const QList<QJsonObject>& events = m_hubs[n]->events();
    for (; m_expectedRead[n] < events.size(); ++m_expectedRead[n]) {
        const QJsonObject& event = events.at(m_expectedRead[n]);
        if (event.value("made").toString() == "switch")
            m_expected[n] = event.value("to").toString();
        else if (event.contains("heldAcross"))
            m_expected[n] = event.value("heldAcross").toString();
        else if (event.value("mark").toString() == "boardGone" && event.value("board").toString() == m_expected[n])
            m_expected[n] = event.value("to").toString();
    }
    // A board deleted since the switch gives way to the one the hub's workspace made active.
    if (!m_boards.contains(m_expected[n]) && m_boards.contains(active)) {
        qInfo("%s: its board was deleted; it went to %s", qPrintable(hub), qPrintable(boardName(active)));
        m_expected[n] = active;
    }
    m_asked[n] = m_expected[n];
    if (board.isEmpty()) {
        ++tally.misplaced;
        qInfo("%s shows no board (%s)", qPrintable(hub), qPrintable(unrest(dump)));
        return tally;
    }
    if (board != m_expected[n]) {
        ++tally.misplaced;
        qInfo("%s shows %s, not %s, which it was asked for", qPrintable(hub), qPrintable(boardName(board)),
              qPrintable(boardName(m_expected[n])));
    }
    tally.add(m_oracle->compareScreen(n, dump, when));
    return tally;
}

// The digest of the picture the service serves at url.
QString TestConvergence::servedDigest(const QString& url)
{
    if (url.isEmpty())
        return QStringLiteral("(no address)");
    if (m_served.contains(url))
        return m_served.value(url);
    QNetworkAccessManager network;
    QNetworkRequest request((QUrl(url)));
    request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
    QNetworkReply* reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(15000);
    const QString digest = pictureDigest(QImage::fromData(reply->readAll()));
    delete reply;
    m_served.insert(url, digest.isEmpty() ? QStringLiteral("(not a picture)") : digest);
    return m_served.value(url);
}

// What became of each command sent in this seed: made, or why not.
QMap<QString, int> TestConvergence::outcomes(int* sent, int* made, int* contested, int* contestMade)
{
    QMap<QString, int> reasons;
    for (int n = 0; n < 3; ++n) {
        for (const QJsonObject& event : m_hubs[n]->events().mid(m_from[n])) {
            const int seq = event.value("seq").toInt(-1);
            auto found = m_sent[n].find(seq);
            if (found == m_sent[n].end())
                continue;
            QString result;
            if (event.contains("made") || event.value("mark").toString() == "left" || event.value("result").toString() == "made")
                result = QStringLiteral("made");
            else if (event.contains("skipped"))
                result = event.value("reason").toString();
            else if (event.contains("abandoned"))
                result = QStringLiteral("stroke abandoned: ") + event.value("reason").toString();
            else if (event.contains("erase"))
                result = QStringLiteral("erasure refused: ") + event.value("result").toString();
            if (!result.isEmpty() && found->result != QLatin1String("made"))
                found->result = result;
        }
        for (auto it = m_sent[n].cbegin(); it != m_sent[n].cend(); ++it) {
            if (it.key() <= m_seqAtSeedStart)
                continue;
            const QString result = it->result.isEmpty() ? QStringLiteral("no outcome") : it->result;
            if (it->contest) {
                ++*contested;
                *contestMade += result == "made";
                continue;
            }
            ++*sent;
            if (result == "made")
                ++*made;
            else
                reasons[it->op + ": " + result] += 1;
        }
    }
    return reasons;
}

void TestConvergence::initTestCase()
{
    QString error;
    QVERIFY2(m_peers.start(&error), qPrintable(error));
    m_peers.setWorkspaceLimit(3);
    QVERIFY2(m_realtime.start(), qPrintable(m_realtime.errorText()));
    const QStringList names { "North", "East", "West" };
    for (int n = 0; n < 3; ++n) {
        m_accounts[n] = m_peers.addHub(QString::number(380001 + n), names.at(n));
        m_relays[n] = std::make_unique<TcpRelay>();
        QVERIFY(m_relays[n]->start(m_peers.xmpp().clientPort()));
        const QString data = m_folder.filePath(QStringLiteral("hub-%1").arg(n + 1));
        const QString settings = m_peers.writeSettings(m_accounts[n], data,
                                                       { { "realtime/url", m_realtime.secureUrl().toString() },
                                                         { "xmpp/port", m_relays[n]->port() } });
        m_hubs[n] = std::make_unique<SyncHubProcess>();
        QVERIFY(m_hubs[n]->start(settings, data, n + 1, logName(n), { "--timings" }));
    }
    for (auto& hub : m_hubs)
        QVERIFY(hub->waitForMark("signedIn") >= 0);

    // The first hub's workspace of three boards; the others ask to join and are let in.
    const QString token = m_peers.cloud().issueToken(m_accounts[0].serial);
    auto rest = [this, &token](const QByteArray& verb, const QString& path, const QJsonObject& body) {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_peers.cloud().baseUrl() + path));
        request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        request.setRawHeader("X-Api-Token", token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = network.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(15000);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return answer;
    };
    const QJsonObject workspace = rest("POST", "/sec/hub/workspaces",
                                       { { "title", "Convergence" }, { "description", "" }, { "width", 3840 }, { "height", 2160 } });
    m_workspace = workspace.value("uuid").toString();
    QVERIFY(!m_workspace.isEmpty());
    for (const char* title : { "Second", "Third" })
        QVERIFY(!rest("POST", "/sec/hub/workspaces/" + m_workspace + "/boards", { { "title", title }, { "description", "" } })
                     .value("uuid")
                     .toString()
                     .isEmpty());
    m_ledger = std::make_unique<ServiceLedger>(m_peers.cloud(), m_workspace);
    m_oracle = std::make_unique<ConvergenceOracle>(
        *m_ledger, std::array<QString, 3> { m_accounts[0].id, m_accounts[1].id, m_accounts[2].id },
        [this](int hub) -> const QList<QJsonObject>& { return m_hubs[hub]->events(); },
        [this](const QString& url) { return servedDigest(url); });
    m_ledger->read();
    m_boards = m_ledger->boards();
    QCOMPARE(m_boards.size(), 3);
    m_asked.fill(m_boards.first());
    m_expected.fill(m_boards.first());
    m_hubs[0]->send({ { "op", "open" }, { "workspace", m_workspace } });
    QVERIFY(m_hubs[0]->waitForMark("loaded") >= 0);
    for (int n : { 1, 2 }) {
        m_hubs[n]->send({ { "op", "join" }, { "hub", m_accounts[0].id } });
        QVERIFY2(m_hubs[n]->waitForMark("loaded") >= 0, qPrintable(m_accounts[n].name));
    }
}

void TestConvergence::cleanupTestCase()
{
    for (auto& hub : m_hubs)
        if (hub)
            hub->stop();
}

void TestConvergence::everyHubShowsTheServicesRecord_data()
{
    QTest::addColumn<quint32>("seed");
    if (qEnvironmentVariableIsSet("TESSARY_CONVERGENCE_SEED")) {
        const quint32 seed = quint32(qEnvironmentVariableIntValue("TESSARY_CONVERGENCE_SEED"));
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        return;
    }
    for (quint32 seed : { 38u, 7u, 1234u })
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestConvergence::everyHubShowsTheServicesRecord()
{
    QFETCH(quint32, seed);
    QVERIFY2(ended().isEmpty(), qPrintable(ended()));
    const int operations = qEnvironmentVariableIntValue("TESSARY_CONVERGENCE_OPERATIONS") ?: 600;
    const int deadline = qEnvironmentVariableIntValue("TESSARY_CONVERGENCE_DEADLINE_MS") ?: 500;
    m_deadlineMs = deadline;
    QRandomGenerator random(seed);
    for (int n = 0; n < 3; ++n)
        m_from[n] = m_hubs[n]->size();
    m_oracle->beginSeed(now(), m_from, deadline);
    m_seqAtSeedStart = m_seq;
    m_liveSeen = 0;
    m_selectionsChanged = 0;
    m_sceneTally = Tally();
    QMap<QString, int> scenarios;
    // An item addition gives up after the deadline: some creations are answered later.
    for (auto& hub : m_hubs)
        hub->send({ { "op", "deadline" }, { "ms", deadline } });
    QElapsedTimer run;
    run.start();
    Tally total;
    const int checkEvery = qMax(20, operations / 6);
    // The scenarios every seed runs once, at these shares of the run.
    auto at = [operations](double share) { return int(operations * share); };
    int followUp = -1; // a hub that switches again right after a switch into a slow load
    for (int i = 0; i < operations; ++i) {
        if (i > 0 && i % checkEvery == 0) {
            total.add(checkAtRest(QStringLiteral("at rest after %1 operations").arg(i)));
            QVERIFY2(ended().isEmpty(), qPrintable(ended()));
        }
        if (i == operations / 3 || i == operations * 4 / 5) {
            const int hub = i == operations / 3 ? 1 : 2;
            QVERIFY(m_relays[hub]->cut() > 0);
            scenarios["connection dropped"] += 1;
        }
        if (i == at(0.12) || i == at(0.72)) {
            const int leaver = 1 + int(random.bounded(2));
            const int drawer = i == at(0.12) ? 0 : 3 - leaver;
            leaveWhileAnotherDraws(drawer, leaver, random);
            scenarios["left while another hub drew"] += 1;
        }
        if (i == at(0.42)) {
            const int leaver = 1 + int(random.bounded(2));
            sendTo(leaver, { { "op", "stroke" }, { "x", int(random.bounded(100, 1500)) }, { "y", int(random.bounded(100, 800)) },
                             { "dx", 300 }, { "dy", 120 }, { "ms", 1200 }, { "steps", 12 }, { "leaveAt", 6 },
                             { "away", int(random.bounded(400, 1500)) } });
            scenarios["left mid-stroke"] += 1;
        }
        if (i == at(0.25) || i == at(0.62)) {
            deleteBoardUnderAnother(int(random.bounded(3)), random);
            scenarios["board deleted under another hub"] += 1;
        }
        if (i == at(0.35)) {
            dragGroup(random);
            scenarios["group dragged"] += 1;
        }
        if (i == at(0.3) || i == at(0.66)) {
            const bool erase = i == at(0.66);
            if (batchesAnsweredOutOfOrder(erase, random))
                scenarios[erase ? "two batch erasures answered out of order" : "two batch moves answered out of order"] += 1;
        }
        // Writes that fail, each once.
        if (i == at(0.15) && refusedForGood(random))
            scenarios["writes refused for good"] += 1;
        if (i == at(0.28) && undoRightAfterMove(random))
            scenarios["undo right after a move"] += 1;
        if (i == at(0.48) && pictureCancelledAfterUpload(random))
            scenarios["picture cancelled after its upload"] += 1;
        if (i == at(0.68) && quitWithRetryWaiting(random))
            scenarios["quit with a retry waiting"] += 1;
        if (i == at(0.85) && closeUpdatesOfOneRecord(random))
            scenarios["two updates of one record close together"] += 1;
        if (i == at(0.55)) {
            holdAcrossSwitch(random);
            scenarios["board switched while a shape was held"] += 1;
        }
        if ((i == at(0.08) || i == at(0.58)) && strokeStoredTwice(deadline, random))
            scenarios["stroke stored twice, the first record announced last"] += 1;
        if (i == at(0.45) && recordsHeardInTwoOrders(deadline, random))
            scenarios["two records of a shape announced in different orders"] += 1;
        if ((i == at(0.18) || i == at(0.78)) && switchWhileAnotherDraws(random))
            scenarios["switched away while another hub drew, live commands late"] += 1;
        if (i == at(0.5) || i == at(0.9)) {
            // Tried on up to three hubs, until one holds a selection.
            // Let go once without a style of its own (the change that waited is applied), once
            // with one (the change that waited gives way to it).
            for (int tries = 0; tries < 3 && !selectWhileAnotherChanges(int(random.bounded(3)), i == at(0.9), random); ++tries) {
            }
            scenarios["selection held while another hub changed it"] += 1;
        }
        // Late answers at the stand-in: item writes of any hub (so that answers come in another
        // order than asked), creations past the hub's deadline, board loads that a switch
        // overtakes.
        const int fault = int(random.bounded(100));
        if (fault < 6) {
            static const char* const methods[] = { "POST", "PUT", "DELETE" };
            answerLate(methods[random.bounded(3)], int(random.bounded(100, 900)));
            scenarios["write answered late"] += 1;
        } else if (fault < 9) {
            answerLate("POST", deadline + 700);
            scenarios["creation answered after its deadline"] += 1;
        } else if (fault < 11) {
            // The next batch write answered late, the one after it failed at once.
            const char* method = fault < 10 ? "PUT" : "DELETE";
            const QJsonObject rule { { "method", method }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                                     { "pathSuffix", "/items/bulk" } };
            slowBatchThenRefused(rule, int(random.bounded(600, 1500)));
            scenarios["a batch write answered late, the next failed"] += 1;
        } else if (fault < 13) {
            // Stored at once, answered and announced after the deadline: the hub creates again,
            // and the record stored first is the one heard of last.
            m_peers.cloud().script({ { "method", "POST" }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                                     { "answerDelayMs", deadline + 700 }, { "action", "pass" } });
            scenarios["creation stored at once, answered after its deadline"] += 1;
        }
        const int hub = followUp >= 0 ? followUp : int(random.bounded(3));
        int roll = followUp >= 0 ? 99 : int(random.bounded(100));
        const QPoint point(int(random.bounded(3000)), int(random.bounded(1800)));
        const QPoint inView(int(random.bounded(60, 1700)), int(random.bounded(60, 900)));
        const int pick = int(random.bounded(1000));
        const int ms = int(random.bounded(80, 400));
        const bool acrossSwitch = random.bounded(5) == 0;
        const QString otherBoard = m_boards.at(int(random.bounded(m_boards.size())));
        const QJsonObject style = randomStyle(random);
        QJsonObject command;
        if (roll < 16) {
            command = { { "op", "draw" }, { "n", ++m_drawn[hub] }, { "x", point.x() }, { "y", point.y() } };
        } else if (roll < 20) {
            command = { { "op", "picture" }, { "n", ++m_drawn[hub] }, { "x", point.x() }, { "y", point.y() } };
        } else if (roll < 27) {
            command = { { "op", "move" }, { "pick", pick }, { "x", point.x() }, { "y", point.y() } };
        } else if (roll < 37) {
            command = { { "op", "drag" }, { "pick", pick }, { "x", point.x() }, { "y", point.y() }, { "ms", ms } };
        } else if (roll < 41) {
            command = { { "op", "group" }, { "pick", pick }, { "dx", point.x() / 10 - 150 }, { "dy", point.y() / 10 - 90 }, { "ms", ms } };
        } else if (roll < 49) {
            command = { { "op", "delete" }, { "pick", pick } };
        } else if (roll < 51) {
            command = { { "op", "eraseGroup" }, { "pick", pick } };
        } else if (roll < 57) {
            command = { { "op", "undo" } };
        } else if (roll < 61) {
            command = { { "op", "redo" } };
        } else if (roll < 66) {
            command = { { "op", "restyle" }, { "pick", pick } };
            for (auto it = style.begin(); it != style.end(); ++it)
                command.insert(it.key(), it.value());
        } else if (roll < 75) {
            command = { { "op", "stroke" }, { "x", inView.x() }, { "y", inView.y() }, { "dx", point.x() / 10 - 150 },
                        { "dy", point.y() / 10 - 90 }, { "ms", ms * 2 }, { "steps", 8 + ms / 40 } };
        } else if (roll < 79) {
            command = { { "op", "text" }, { "x", inView.x() }, { "y", inView.y() }, { "ms", ms },
                        { "text", QStringLiteral("Note %1 of hub %2").arg(++m_texts).arg(hub + 1) } };
        } else if (roll < 83) {
            command = { { "op", "edit" }, { "pick", pick }, { "ms", ms }, { "text", QStringLiteral("Edit %1 by hub %2").arg(++m_texts).arg(hub + 1) } };
        } else if (roll < 87) {
            command = { { "op", "select" }, { "pick", pick }, { "ms", ms }, { "then", pick % 2 ? "restyle" : "release" } };
            for (auto it = style.begin(); it != style.end(); ++it)
                command.insert(it.key(), it.value());
        } else {
            // Now and then the board's load is slow and the hub switches again meanwhile.
            command = { { "op", "switch" }, { "board", otherBoard } };
            m_asked[hub] = otherBoard;
            if (followUp < 0 && random.bounded(3) == 0) {
                answerLate("GET", int(random.bounded(400, 1500)));
                scenarios["switch during a slow load"] += 1;
                followUp = hub;
            } else {
                followUp = -1;
            }
        }
        const QString op = command.value("op").toString();
        if ((op == "drag" || op == "group") && acrossSwitch && otherBoard != m_asked[hub]) {
            // The board is switched while the shape is held.
            command.insert("switchTo", otherBoard);
            command.insert("switchAt", 2);
            m_asked[hub] = otherBoard;
            scenarios["board switched while a shape was held"] += 1;
        }
        const int seq = sendTo(hub, command);
        if (op == "drag" && !command.contains("switchTo")) {
            // Another hub tries to move or drag the shape while it is held (when it shows it):
            // where the hold has already arrived the shape takes no gesture. The numbers are
            // drawn whatever happens, so that the run stays the seed's.
            const int other = (hub + 1 + int(random.bounded(2))) % 3;
            const bool drag = random.bounded(3) == 0;
            const QJsonObject change = { { "op", drag ? "drag" : "move" }, { "x", int(random.bounded(3000)) },
                                         { "y", int(random.bounded(1800)) }, { "ms", int(random.bounded(80, 400)) } };
            const int held = waitForOutcome(hub, seq, [](const QJsonObject& event) {
                return event.contains("dragging") || event.contains("skipped");
            }, 2000);
            const QString shape = held >= 0 ? m_hubs[hub]->events().at(held).value("dragging").toString() : QString();
            if (!shape.isEmpty()) {
                QJsonObject contest = change;
                contest.insert("shape", shape);
                sendTo(other, contest, true);
                scenarios[drag ? "drag of a held shape" : "move of a held shape"] += 1;
            }
        }
        QTest::qWait(int(random.bounded(5, 40)));
    }
    const qint64 changing = run.elapsed();
    qInfo("the failure scenes' own checks: %s", qPrintable(m_sceneTally.text()));
    total.add(m_sceneTally);
    total.add(checkAtRest(QStringLiteral("at rest after all %1 operations").arg(operations)));
    QVERIFY2(ended().isEmpty(), qPrintable(ended()));
    m_peers.cloud().clearScript();

    // What became of the operations.
    int sent = 0, made = 0, contested = 0, contestMade = 0;
    const QMap<QString, int> reasons = outcomes(&sent, &made, &contested, &contestMade);
    QMap<QString, int> madeByOp;
    int drags = 0, strokes = 0, groups = 0, restyles = 0, texts = 0, edits = 0, leaves = 0, boardsDeleted = 0, heldAcross = 0, lost = 0;
    // Erasures of groups (the band, then the rubbish bin): each one batch, with its shapes.
    QSet<QString> batchErasures;
    int batchErased = 0;
    for (int n = 0; n < 3; ++n)
        for (const QJsonObject& event : m_hubs[n]->events().mid(m_from[n])) {
            const QString op = event.value("made").toString();
            if (event.value("result").toString() == "made" && m_sent[n].value(event.value("seq").toInt(-1)).op == "eraseGroup") {
                batchErasures.insert(QStringLiteral("%1 %2").arg(n).arg(event.value("seq").toInt()));
                ++batchErased;
            }
            madeByOp[op] += !op.isEmpty();
            drags += op == "drag";
            strokes += op == "stroke";
            groups += op == "group";
            restyles += op == "restyle" || (op == "select" && event.value("restyled").toBool());
            texts += op == "text";
            edits += op == "edit";
            boardsDeleted += op == "deleteBoard";
            leaves += event.value("mark").toString() == "left";
            heldAcross += event.contains("heldAcross");
            lost += event.value("mark").toString() == "lost";
        }
    QStringList scenarioText, reasonText, madeText;
    for (auto it = scenarios.cbegin(); it != scenarios.cend(); ++it)
        scenarioText.append(it.key() + ' ' + QString::number(it.value()));
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        reasonText.append(it.key() + ' ' + QString::number(it.value()));
    for (auto it = madeByOp.cbegin(); it != madeByOp.cend(); ++it)
        if (!it.key().isEmpty())
            madeText.append(it.key() + ' ' + QString::number(it.value()));
    qInfo("seed %u: %d operations in %lld ms (%s); made %d of %d (%s); not made: %s; %d moves and drags of a shape another hub held, "
          "%d of them made; %d losses of the service connections seen",
          seed, operations, changing, qPrintable(scenarioText.join(", ")), made, sent, qPrintable(madeText.join(", ")),
          qPrintable(reasonText.join(", ")), contested, contestMade, lost);

    // The service's record against its journal, its creators and deletions, and what the hubs
    // made against what it acknowledged.
    m_ledger->read();
    m_boards = m_ledger->boards();
    const Tally records = m_oracle->checkRecords();
    qInfo("the service's record against its journal, and every shape made stored (%d never stored, each excused by the person's "
          "action named above that took it away first): %s",
          m_oracle->creationsExcused(), qPrintable(records.text()));
    total.add(records);
    int creations = 0;
    const Tally creators = m_oracle->checkMakers(&creations);
    qInfo("%d records created, each by the hub that made its shape: %s", creations, qPrintable(creators.text()));
    total.add(creators);
    ConvergenceOracle::DeletionCounts deletions;
    const Tally deleted = m_oracle->checkDeletions(&deletions);
    qInfo("%d deletions at the service compared: %d erasures, %d undo or redo, %d with their boards, %d later records of a shape "
          "settled: %s",
          deletions.compared, deletions.erasures, deletions.undos, deletions.boards, deletions.settled, qPrintable(deleted.text()));
    total.add(deleted);
    ConvergenceOracle::GivenUpCounts givenUp;
    const Tally told = m_oracle->checkGivenUp(&givenUp);
    qInfo("%d writes given up, %d messages the person was shown of them: %s", givenUp.writes, givenUp.told, qPrintable(told.text()));
    total.add(told);
    ConvergenceOracle::MadeCounts compared;
    const Tally acknowledged = m_oracle->checkMade(&compared);
    qInfo("compared with what the service acknowledged: %d erasures, %d moves, %d drags, %d shapes dragged in groups, %d restyles, "
          "%d texts (%d never stored, each excused by the person's action named above that took its shape away first; %d given "
          "before the hub knew the shape's record, superseded by a later one stored; %d given up, the person told): %s",
          compared.erasures, compared.moves, compared.drags, compared.groups, compared.restyles, compared.texts, compared.excused,
          compared.superseded, compared.givenUp, qPrintable(acknowledged.text()));
    total.add(acknowledged);

    // Every board loaded again on every hub: each switch comes from another board.
    for (int n = 0; n < 3; ++n)
        QVERIFY(switchTo(n, m_boards.last()));
    for (const QString& board : QStringList(m_boards)) {
        for (int n = 0; n < 3; ++n)
            QVERIFY2(switchTo(n, board), qPrintable(QStringLiteral("hub %1 did not show %2").arg(n + 1).arg(boardName(board))));
        total.add(checkAtRest(QStringLiteral("all on %1, loaded again").arg(boardName(board))));
    }

    // The final record of every shape on every board, and each hub's screens after its switches
    // (the reloads just made included).
    m_ledger->read();
    ConvergenceOracle::FinalCounts finals;
    const Tally final = m_oracle->checkFinalRecords(&finals);
    qInfo("%d records compared, key by key, with the newest action of a person on their shapes (%d taken back by an undo or redo, "
          "named above): %s",
          finals.records, finals.undone, qPrintable(final.text()));
    total.add(final);
    ConvergenceOracle::ScreenCounts screens;
    const Tally screened = m_oracle->checkScreens(&screens);
    qInfo("%d screens once a load had ended and %d as a switch left the board: %d shapes compared (%d left out, changed at the "
          "service around then): %s",
          screens.loaded, screens.leaving, screens.shapes, screens.unsettled, qPrintable(screened.text()));
    total.add(screened);

    qInfo("tallies of seed %u: %d operations made of %d; %d drags; %d strokes; %d group members dragged (%d group drags); %d batch "
          "erasures (%d shapes); %d restyles; %d texts; %d deletions compared; %d checks after switches (%d screens once a load "
          "had ended, %d as a switch left the board); faults: %s",
          seed, made, sent, drags, strokes, compared.groups, groups, int(batchErasures.size()), batchErased, restyles, texts,
          deletions.compared, screens.loaded + screens.leaving, screens.loaded, screens.leaving, qPrintable(total.text()));
    const int storedItems = m_ledger->records().size();
    qInfo("seed %u: the service holds %d items on %d boards; %d checks at rest; items %s", seed, storedItems, int(m_boards.size()),
          m_oracle->checks(), qPrintable(total.text()));

    // The run did what it is for: most operations made, and each kind of change and scenario.
    // The shares come from measured runs (600 operations make 29 to 39 drags, 49 to 58 strokes
    // and 117 to 206 deletions; 150 make 14 to 19, 11 to 17 and 23 to 32), with room to spare.
    const int quietChecks = m_oracle->checks() - int(m_boards.size());
    const int minDrags = qMax(3, operations / 30);
    const int minStrokes = qMax(3, operations / 25);
    const int minDeletions = qMax(5, operations / 10);
    qInfo("bounds: made %d%% (at least 80%%), %d drags (at least %d), %d strokes (at least %d), %d deletions compared (at least %d), "
          "%d group drags, %d restyles, %d texts, %d edits, %d leaves, %d boards deleted, %d shapes held across a switch, "
          "%d live strokes seen on another hub, %d selections changed by another hub, %d checks at rest before the reloads",
          sent ? made * 100 / sent : 0, drags, minDrags, strokes, minStrokes, deletions.compared, minDeletions, groups, restyles, texts,
          edits, leaves, boardsDeleted, heldAcross, m_liveSeen, m_selectionsChanged, quietChecks);
    QStringList unmet;
    auto bound = [&unmet](bool met, const char* what) {
        if (!met)
            unmet.append(QString::fromLatin1(what));
    };
    bound(made * 5 >= sent * 4, "80% of the operations made");
    bound(drags >= minDrags, "the drags");
    bound(compared.drags >= drags, "every drag compared");
    bound(strokes >= minStrokes, "the strokes");
    bound(deletions.compared >= minDeletions, "the deletions compared");
    bound(groups >= 1, "a group drag");
    bound(!batchErasures.isEmpty(), "a batch erasure");
    bound(scenarios.value("two batch moves answered out of order") >= 1, "two batch moves answered out of order");
    bound(scenarios.value("two batch erasures answered out of order") >= 1, "two batch erasures answered out of order");
    bound(scenarios.value("stroke stored twice, the first record announced last") >= 1,
          "a stroke stored twice, its first record announced last");
    bound(scenarios.value("two records of a shape announced in different orders") >= 1,
          "two records of a shape announced in different orders");
    bound(scenarios.value("switched away while another hub drew, live commands late") >= 1,
          "a switch away while another hub drew, its commands late");
    bound(screens.loaded + screens.leaving >= operations / 10, "a screen after every ten operations, switches counted");
    bound(restyles >= 1, "a restyle");
    bound(texts >= 1, "a text");
    bound(leaves >= 3, "three leaves");
    bound(boardsDeleted >= 1, "a board deleted");
    bound(heldAcross >= 1, "a shape held across a switch");
    bound(m_liveSeen >= 1, "a live stroke seen on another hub");
    bound(m_selectionsChanged >= 1, "a selection changed by another hub");
    bound(lost >= 2, "two losses of the service connections");
    bound(quietChecks >= 6, "six checks at rest over the run");
    bound(storedItems > 0, "items stored");
    for (const char* scene : { "writes refused for good", "undo right after a move", "picture cancelled after its upload",
                               "quit with a retry waiting", "two updates of one record close together" })
        bound(scenarios.value(scene) >= 1, scene);
    bound(givenUp.writes >= 2 && givenUp.told >= 1, "writes given up, the person told");
    QVERIFY2(unmet.isEmpty(), qPrintable("the run fell short of " + unmet.join(", ")));
    QCOMPARE(total.lost, 0);
    QCOMPARE(total.duplicated, 0);
    QCOMPARE(total.misplaced, 0);
    QCOMPARE(total.different, 0);
    QCOMPARE(total.ghosts, 0);
    QCOMPARE(total.stuck, 0);
    QCOMPARE(total.overwritten, 0);
}

TESSARY_TEST_MAIN(TestConvergence, QCoreApplication)
