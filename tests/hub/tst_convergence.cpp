// Three hubs on one workspace keep one state: each a process of its own (sync_hub_driver) with the
// hub's board synchronisation, on the local service (the cloud stand-in, the XMPP server with the
// hub server stand-in, the real-time room server). A seeded run of mixed changes (rectangles drawn,
// pictures added, shapes moved, dragged while another hub moves or drags them, and erased, undo and
// redo, board switches, then every hub on one board after the other), during which two hubs lose
// their XMPP connection once and come back, and the stand-in makes answers late: board loads that
// a switch overtakes, item writes delayed (so that the hubs' answers come in another order),
// creations answered after the hub's deadline.
//
// The oracle: the service's records are counted by record id (two records of one shape are a
// duplicate; a shape on a board other than the one it was made on is misplaced); the journal of
// every change the service acknowledged (its hub-server events, replayed) must give its final
// record, and every shape a hub made must be in that journal; every hub must show the board it
// asked for, equal to the service's record, live (each board while the hubs have it open, before
// any reload) and after every board is loaded again; every position a drag let go at must be one
// the service acknowledged. Items lost, duplicated, misplaced and different are counted; every
// count must be 0.
//
// TESSARY_CONVERGENCE_SEED and TESSARY_CONVERGENCE_OPERATIONS change the run (three seeds of 600
// operations by default; a seed given runs alone).

#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TcpRelay.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/SyncHubProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

struct Tally
{
    int lost = 0;
    int duplicated = 0;
    int misplaced = 0;
    int different = 0;

    void add(const Tally& other)
    {
        lost += qAbs(other.lost);
        duplicated += other.duplicated;
        misplaced += other.misplaced;
        different += other.different;
    }
    QString text() const
    {
        return QStringLiteral("%1 lost, %2 duplicated, %3 misplaced, %4 different").arg(lost).arg(duplicated).arg(misplaced).arg(different);
    }
};

// One record of the service.
struct Record
{
    QString id;
    QString board;
    QJsonObject content;

    QString shape() const { return content.value("uuid").toString(); }
};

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

} // namespace

class TestConvergence : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    SocketIOStandIn m_realtime;
    QTemporaryDir m_folder;
    std::array<TestHubAccount, 3> m_accounts;
    std::array<std::unique_ptr<TcpRelay>, 3> m_relays;
    std::array<std::unique_ptr<SyncHubProcess>, 3> m_hubs;
    QString m_workspace;
    QStringList m_boards;

    // Every record the service holds, on every board of the workspace.
    QList<Record> records()
    {
        QList<Record> all;
        for (const QJsonValue& value : m_peers.cloud().control("GET", "/state").toObject().value("boards").toArray()) {
            if (!m_boards.contains(value["uuid"].toString()))
                continue;
            for (const QJsonValue& item : value["items"].toArray())
                all.append({ item["uuid"].toString(), value["uuid"].toString(),
                             QJsonDocument::fromJson(item["content"].toString().toUtf8()).object() });
        }
        return all;
    }

    // The journal: every change of the workspace's items the service acknowledged (its events to
    // the hub server, in order), replayed; the records as the journal leaves them, by record id.
    // shapesCreated receives every shape the journal ever created, with its board; placed, every
    // position it acknowledged for each shape, and recordsOf every record id it ever gave one.
    QHash<QString, Record> journal(QHash<QString, QSet<QString>>* shapesCreated, QHash<QString, QList<QPointF>>* placed = nullptr,
                                   QHash<QString, QSet<QString>>* recordsOf = nullptr)
    {
        QHash<QString, Record> replayed;
        for (const QJsonValue& event : m_peers.cloud().events()) {
            if (event["workspace"].toString() != m_workspace)
                continue;
            const QString board = event["board"].toString();
            QXmlStreamReader xml(event["xml"].toString());
            bool deletion = false;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                const QStringRef name = xml.name();
                if (name == QLatin1String("items-deleted")) {
                    deletion = true;
                } else if (name == QLatin1String("item-id") && deletion) {
                    replayed.remove(xml.readElementText());
                } else if (name == QLatin1String("item-created") || name == QLatin1String("item-updated")) {
                    const QString id = xml.attributes().value("item-id").toString();
                    const QJsonObject content = QJsonDocument::fromJson(xml.attributes().value("item-content").toUtf8()).object();
                    replayed.insert(id, { id, board, content });
                    const QString shape = content.value("uuid").toString();
                    if (placed)
                        (*placed)[shape].append(positionOf(content));
                    if (recordsOf)
                        (*recordsOf)[shape].insert(id);
                    if (name == QLatin1String("item-created"))
                        (*shapesCreated)[shape].insert(board);
                }
            }
        }
        return replayed;
    }

    // The service's record against the journal and against what the hubs made.
    Tally checkRecords()
    {
        Tally tally;
        QHash<QString, QSet<QString>> created;
        QHash<QString, QList<QPointF>> placed;
        QHash<QString, QSet<QString>> recordsOf;
        const QHash<QString, Record> journaled = journal(&created, &placed, &recordsOf);
        tally.add(_checkDrags(placed, recordsOf));
        const QList<Record> held = records();
        QSet<QString> heldIds;
        QHash<QString, QList<Record>> byShape;
        for (const Record& record : held) {
            heldIds.insert(record.id);
            byShape[record.shape()].append(record);
            if (!journaled.contains(record.id)) {
                ++tally.duplicated;
                qInfo("the service holds %s (%s) on board %d, which no acknowledged change made", qPrintable(record.id),
                      qPrintable(record.shape()), int(m_boards.indexOf(record.board)) + 1);
            } else if (!samePlace(positionOf(journaled.value(record.id).content), positionOf(record.content))) {
                ++tally.different;
                qInfo("%s is stored elsewhere than its last acknowledged change put it", qPrintable(record.id));
            }
        }
        for (auto it = journaled.cbegin(); it != journaled.cend(); ++it)
            if (!heldIds.contains(it.key())) {
                ++tally.lost;
                qInfo("the service lost %s (%s), which its acknowledged changes left", qPrintable(it.key()), qPrintable(it.value().shape()));
            }
        for (auto it = byShape.cbegin(); it != byShape.cend(); ++it) {
            if (it.value().size() > 1) {
                tally.duplicated += it.value().size() - 1;
                qInfo("shape %s is stored %d times", qPrintable(it.key()), int(it.value().size()));
                for (const Record& record : it.value())
                    qInfo("  %s: %s", qPrintable(record.id), qPrintable(_recordHistory(record.id)));
                QStringList ids;
                for (const Record& record : it.value())
                    ids.append(record.id);
                for (int n = 0; n < 3; ++n)
                    qInfo("  hub %d: %s", n + 1, qPrintable(_history(n, it.key(), ids)));
            }
            const QString madeOn = m_madeOn.value(it.key());
            for (const Record& record : it.value())
                if (!madeOn.isEmpty() && record.board != madeOn) {
                    ++tally.misplaced;
                    qInfo("shape %s, made on board %d, is stored on board %d", qPrintable(it.key()), int(m_boards.indexOf(madeOn)) + 1,
                          int(m_boards.indexOf(record.board)) + 1);
                }
        }
        for (auto it = m_madeOn.cbegin(); it != m_madeOn.cend(); ++it)
            if (!created.contains(it.key())) {
                ++tally.lost;
                qInfo("shape %s, made on board %d, never reached the service", qPrintable(it.key()), int(m_boards.indexOf(it.value())) + 1);
            }
        return tally;
    }

    // Where each drag let its shape go must be a position the service acknowledged for it, unless
    // the shape's record was deleted while it was held or soon after its release (the write then
    // has nothing to change).
    Tally _checkDrags(const QHash<QString, QList<QPointF>>& placed, const QHash<QString, QSet<QString>>& recordsOf)
    {
        Tally tally;
        const QJsonObject history = m_peers.cloud().control("GET", "/history").toObject();
        auto deletedMeanwhile = [&](const QString& shape, double from, double to) {
            for (const QString& record : recordsOf.value(shape))
                for (const QJsonValue& step : history.value(record).toArray())
                    if (step["change"].toString() == "deleted" && step["at"].toDouble() >= from && step["at"].toDouble() <= to)
                        return true;
            return false;
        };
        int released = 0, excused = 0;
        for (int n = 0; n < 3; ++n) {
            QHash<QString, double> heldSince;
            for (const QJsonObject& event : m_hubs[n]->events()) {
                if (event.contains("dragging")) {
                    heldSince.insert(event.value("dragging").toString(), event.value("at").toDouble());
                    continue;
                }
                const QString shape = event.value("shape").toString();
                if (event.value("made").toString() != "drag" || !heldSince.contains(shape))
                    continue;
                ++released;
                const QPointF at(event.value("x").toDouble(), event.value("y").toDouble());
                const QList<QPointF> positions = placed.value(shape);
                if (std::any_of(positions.cbegin(), positions.cend(), [&at](const QPointF& p) { return samePlace(p, at); }))
                    continue;
                if (deletedMeanwhile(shape, heldSince.value(shape), event.value("at").toDouble() + 2000)) {
                    ++excused;
                    continue;
                }
                ++tally.lost;
                qInfo("hub %d let %s go at (%g, %g), which the service never acknowledged; %s", n + 1, qPrintable(shape), at.x(),
                      at.y(), qPrintable(_history(n, shape)));
            }
        }
        qInfo("%d drags let go, %d of them of shapes deleted meanwhile", released, excused);
        return tally;
    }

    // What the service did to a record, and by whose request (for a report).
    QString _recordHistory(const QString& recordId)
    {
        QStringList steps;
        for (const QJsonValue& step : m_peers.cloud().control("GET", "/history").toObject().value(recordId).toArray()) {
            int hub = 0;
            for (int n = 0; n < 3; ++n)
                if (m_accounts[n].id == step["hub"].toString())
                    hub = n + 1;
            QString state;
            if (step.toObject().contains("lastModificationTs"))
                state = QStringLiteral(", v%1 at (%2, %3)")
                            .arg(qint64(step["lastModificationTs"].toDouble()))
                            .arg(step["position"]["x"].toDouble())
                            .arg(step["position"]["y"].toDouble());
            steps.append(QStringLiteral("%1 by hub %2 (%3) at %4%5")
                             .arg(step["change"].toString())
                             .arg(hub)
                             .arg(step["request"].toString())
                             .arg(qint64(step["at"].toDouble()))
                             .arg(state));
        }
        return steps.join(", ");
    }

    // The shapes the hubs made (drawn or added pictures), with the board each was made on.
    void collectMade()
    {
        for (auto& hub : m_hubs)
            for (const QJsonObject& event : hub->events()) {
                const QString op = event.value("made").toString();
                if ((op == "draw" || op == "picture") && !event.value("board").toString().isEmpty())
                    m_madeOn.insert(event.value("shape").toString(), event.value("board").toString());
            }
    }

    // The hub's open board as it shows it, against the service's record of the board it asked for.
    Tally compare(int hub, QString* board)
    {
        SyncHubProcess& process = *m_hubs[hub];
        const int from = process.size();
        process.send({ { "op", "dump" } });
        const int at = process.waitFor([](const QJsonObject& event) { return event.contains("dump"); }, from);
        Tally tally;
        if (at < 0) {
            tally.lost = -1;
            return tally;
        }
        const QJsonObject dump = process.events().at(at).value("dump").toObject();
        *board = dump.value("board").toString();
        const QString asked = m_boards.at(m_asked[hub] - 1);
        if (*board != asked) {
            ++tally.misplaced;
            qInfo("hub %d shows board %d (%s), not board %d, which it asked for", hub + 1, int(m_boards.indexOf(*board)) + 1,
                  qPrintable(*board), m_asked[hub]);
            *board = asked;
        }
        QHash<QString, Record> items;
        QHash<QString, QString> elsewhere;
        for (const Record& record : records()) {
            if (record.board == *board)
                items.insert(record.shape(), record);
            else
                elsewhere.insert(record.shape(), record.board);
        }
        QHash<QString, int> seen;
        for (const QJsonValue& shape : dump.value("shapes").toArray()) {
            const QString id = shape["id"].toString();
            if (++seen[id] > 1 || !items.contains(id)) {
                if (elsewhere.contains(id) && seen[id] == 1) {
                    ++tally.misplaced;
                    qInfo("hub %d board %d shows %s, which the service holds on board %d", hub + 1, int(m_boards.indexOf(*board)) + 1,
                          qPrintable(id), int(m_boards.indexOf(elsewhere.value(id))) + 1);
                } else {
                    ++tally.duplicated;
                    qInfo("hub %d board %d shows %s, which the service does not hold (or twice)", hub + 1,
                          int(m_boards.indexOf(*board)) + 1, qPrintable(id));
                }
                continue;
            }
            const Record item = items.value(id);
            const QPointF position = positionOf(item.content);
            if (shape["external"].toString() != item.id || !samePlace(QPointF(shape["x"].toDouble(), shape["y"].toDouble()), position)) {
                ++tally.different;
                qInfo("hub %d board %d: %s shown as %s v%lld (state %d) at (%g, %g), stored as %s at (%g, %g); %s; the service: %s",
                      hub + 1, int(m_boards.indexOf(*board)) + 1, qPrintable(id), qPrintable(shape["external"].toString()),
                      qint64(shape["version"].toDouble()), shape["state"].toInt(), shape["x"].toDouble(), shape["y"].toDouble(),
                      qPrintable(item.id), position.x(), position.y(), qPrintable(_history(hub, id)), qPrintable(_recordHistory(item.id)));
            }
        }
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            if (!seen.contains(it.key())) {
                ++tally.lost;
                qInfo("hub %d board %d lacks %s (%s); %s", hub + 1, int(m_boards.indexOf(*board)) + 1, qPrintable(it.key()),
                      qPrintable(it.value().id), qPrintable(_history(hub, it.key())));
            }
        return tally;
    }

    // What the hub heard and made of a shape, and its marks meanwhile (for a report).
    QString _history(int hub, const QString& shape, const QStringList& items = QStringList())
    {
        QStringList seen;
        for (const QJsonObject& event : m_hubs[hub]->events()) {
            if (event.value("shape").toString() == shape)
                seen.append(event.contains("heard")
                                ? "heard " + event.value("heard").toString() + " " + event.value("item").toString()
                                    + (event.contains("version") ? QStringLiteral(" v%1").arg(qint64(event.value("version").toDouble())) : QString())
                                : "made " + event.value("made").toString());
            else if (event.value("heard").toString() == "deleted" && items.contains(event.value("item").toString()))
                seen.append("heard deleted " + event.value("item").toString());
            else if (event.contains("mark") && !seen.isEmpty())
                seen.append(event.value("mark").toString() + " " + QString::number(m_boards.indexOf(event.value("board").toString()) + 1));
        }
        return seen.join(", ");
    }

    // Every hub's board as it shows it now, against the service's record.
    Tally checkHubs(const char* when)
    {
        Tally total;
        for (int n = 0; n < 3; ++n) {
            QString board;
            const Tally tally = compare(n, &board);
            qInfo("%s: hub %d, board %d: %s", when, n + 1, int(m_boards.indexOf(board)) + 1, qPrintable(tally.text()));
            total.add(tally);
        }
        return total;
    }

    // Every hub back on a loaded board after any loss, and the service's requests at rest.
    bool settle()
    {
        for (auto& hub : m_hubs)
            if (hub->waitFor([&hub](const QJsonObject&) { return hub->last("loaded") > hub->last("lost"); }, 0, 60000) < 0)
                return false;
        int requests = -1;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            QTest::qWait(1500);
            const int now = m_peers.cloud().requests().size();
            if (now == requests)
                return true;
            requests = now;
        }
        return false;
    }

    // Every hub on the board at that position, loaded. The switch is sent also to a hub that
    // shows the board: a switch of its still under way ends there instead.
    bool switchAll(int position)
    {
        const QString board = m_boards.at(position - 1);
        for (int n = 0; n < 3; ++n) {
            auto& hub = m_hubs[n];
            m_asked[n] = position;
            const int from = hub->size();
            hub->send({ { "op", "switch" }, { "board", position } });
            QElapsedTimer waited;
            waited.start();
            bool there = false;
            while (!there && waited.elapsed() < 30000) {
                if (hub->waitFor([&board](const QJsonObject& event) {
                        return event.value("mark").toString() == "loaded" && event.value("board").toString() == board;
                    }, from, 1000) >= 0)
                    break;
                const int asked = hub->size();
                hub->send({ { "op", "dump" } });
                const int at = hub->waitFor([](const QJsonObject& event) { return event.contains("dump"); }, asked);
                there = at >= 0 && hub->events().at(at).value("dump").toObject().value("board").toString() == board;
            }
            if (waited.elapsed() >= 30000)
                return false;
        }
        return true;
    }

    // The stand-in answers the next request of method under the workspace's boards late.
    void answerLate(const char* method, int delayMs)
    {
        m_peers.cloud().script({ { "method", method }, { "pathPrefix", "/sec/hub/workspaces/" + m_workspace + "/boards/" },
                                 { "delayMs", delayMs }, { "action", "pass" } });
    }

    std::array<int, 3> m_asked { 1, 1, 1 };
    std::array<int, 3> m_drawn { 0, 0, 0 };
    QHash<QString, QString> m_madeOn;

private slots:
    void initTestCase()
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
            QVERIFY(m_hubs[n]->start(settings, data, n + 1, QStringLiteral("convergence-hub-%1").arg(n + 1), { "--timings" }));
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
        m_boards.append(workspace.value("boards")[0]["uuid"].toString());
        for (const char* title : { "Second", "Third" })
            m_boards.append(rest("POST", "/sec/hub/workspaces/" + m_workspace + "/boards", { { "title", title }, { "description", "" } })
                                .value("uuid")
                                .toString());
        m_hubs[0]->send({ { "op", "open" }, { "workspace", m_workspace } });
        QVERIFY(m_hubs[0]->waitForMark("loaded") >= 0);
        for (int n : { 1, 2 }) {
            m_hubs[n]->send({ { "op", "join" }, { "hub", m_accounts[0].id } });
            QVERIFY2(m_hubs[n]->waitForMark("loaded") >= 0, qPrintable(m_accounts[n].name));
        }
    }

    void cleanupTestCase()
    {
        for (auto& hub : m_hubs)
            if (hub)
                hub->stop();
    }

    void everyHubEndsWithTheServicesRecord_data()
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

    void everyHubEndsWithTheServicesRecord()
    {
        QFETCH(quint32, seed);
        const int operations = qEnvironmentVariableIntValue("TESSARY_CONVERGENCE_OPERATIONS") ?: 600;
        QRandomGenerator random(seed);
        QMap<QString, int> made;
        // Shape ids stay unique over the seeds of one run (the numbers go on).
        std::array<int, 3>& drawn = m_drawn;
        // An item addition gives up after 500 ms: some creations are answered later than that.
        for (auto& hub : m_hubs)
            hub->send({ { "op", "deadline" }, { "ms", 500 } });
        QElapsedTimer run;
        run.start();
        Tally total;
        // The last part has every hub on one board after the other, switching no more: each board
        // is checked live on the three hubs before the next switch reloads it.
        const int together = operations * 3 / 5;
        const int segment = qMax(1, (operations - together) / 3);
        int followUp = -1; // a hub that switches again right after a switch into a slow load
        for (int i = 0; i < operations; ++i) {
            if (i == operations / 3 || i == operations * 4 / 5) {
                const int hub = i == operations / 3 ? 1 : 2;
                QVERIFY(m_relays[hub]->cut() > 0);
                made["connection dropped"] += 1;
            }
            if (i >= together && (i - together) % segment == 0 && (i - together) / segment < 3) {
                const int position = (i - together) / segment + 1;
                if (position > 1) {
                    QVERIFY2(settle(), "the hubs did not come to rest");
                    total.add(checkHubs(qPrintable(QStringLiteral("live on board %1").arg(position - 1))));
                }
                QVERIFY(switchAll(position));
                followUp = -1;
            }
            // Late answers at the stand-in: item writes of any hub (so that answers come in another
            // order than asked), creations past the hub's deadline, board loads that a switch
            // overtakes.
            const int fault = int(random.bounded(100));
            if (fault < 6) {
                static const char* const methods[] = { "POST", "PUT", "DELETE" };
                answerLate(methods[random.bounded(3)], int(random.bounded(100, 900)));
                made["write answered late"] += 1;
            } else if (fault < 9) {
                answerLate("POST", 1200);
                made["creation answered after its deadline"] += 1;
            }
            const int hub = followUp >= 0 ? followUp : int(random.bounded(3));
            int roll = int(random.bounded(100));
            if (followUp >= 0)
                roll = 99;
            if (i >= together && roll >= 87)
                roll = int(random.bounded(87));
            QJsonObject command;
            if (roll < 25) {
                command = { { "op", "draw" }, { "n", ++drawn[hub] }, { "x", int(random.bounded(3000)) }, { "y", int(random.bounded(1800)) } };
            } else if (roll < 30) {
                command = { { "op", "picture" }, { "n", ++drawn[hub] }, { "x", int(random.bounded(3000)) }, { "y", int(random.bounded(1800)) } };
            } else if (roll < 42) {
                command = { { "op", "move" }, { "pick", int(random.bounded(1000)) }, { "x", int(random.bounded(3000)) },
                            { "y", int(random.bounded(1800)) } };
            } else if (roll < 55) {
                command = { { "op", "drag" }, { "pick", int(random.bounded(1000)) }, { "x", int(random.bounded(3000)) },
                            { "y", int(random.bounded(1800)) }, { "ms", int(random.bounded(80, 400)) } };
            } else if (roll < 70) {
                command = { { "op", "delete" }, { "pick", int(random.bounded(1000)) } };
            } else if (roll < 80) {
                command = { { "op", "undo" } };
            } else if (roll < 87) {
                command = { { "op", "redo" } };
            } else {
                const int position = int(random.bounded(3)) + 1;
                command = { { "op", "switch" }, { "board", position } };
                m_asked[hub] = position;
                // Now and then the board's load is slow and the hub switches again meanwhile.
                if (followUp < 0 && random.bounded(3) == 0) {
                    answerLate("GET", int(random.bounded(400, 1500)));
                    made["switch during a slow load"] += 1;
                    followUp = hub;
                } else {
                    followUp = -1;
                }
            }
            made[command.value("op").toString()] += 1;
            const int sentAt = m_hubs[hub]->size();
            m_hubs[hub]->send(command);
            if (command.value("op") == "drag") {
                // Another hub tries to move or drag the shape while it is held (when it shows it):
                // where the hold has already arrived the shape takes no gesture. The numbers are
                // drawn whatever happens, so that the run stays the seed's.
                const int other = (hub + 1 + int(random.bounded(2))) % 3;
                const bool drag = random.bounded(3) == 0;
                const QJsonObject change = { { "op", drag ? "drag" : "move" }, { "x", int(random.bounded(3000)) },
                                             { "y", int(random.bounded(1800)) }, { "ms", int(random.bounded(80, 400)) } };
                const int at = m_hubs[hub]->waitFor([](const QJsonObject& event) {
                    return event.contains("dragging") || event.value("skipped") == "drag";
                }, sentAt, 3000);
                const QString held = at >= 0 ? m_hubs[hub]->events().at(at).value("dragging").toString() : QString();
                if (!held.isEmpty()) {
                    QJsonObject command = change;
                    command.insert("shape", held);
                    m_hubs[other]->send(command);
                    made[drag ? "drag of a held shape" : "move of a held shape"] += 1;
                }
            }
            QTest::qWait(int(random.bounded(5, 40)));
        }
        const qint64 changing = run.elapsed();
        QVERIFY2(settle(), "the hubs did not come to rest");
        total.add(checkHubs("live on board 3"));
        m_peers.cloud().clearScript();

        int skipped = 0, lost = 0;
        for (auto& hub : m_hubs)
            for (const QJsonObject& event : hub->events()) {
                skipped += event.contains("skipped");
                lost += event.value("mark").toString() == "lost";
            }
        QStringList counts;
        for (auto it = made.cbegin(); it != made.cend(); ++it)
            counts.append(it.key() + ' ' + QString::number(it.value()));
        qInfo("seed %u: %d operations in %lld ms (%s); %d could not be made (no board shown yet, nothing to change); %d losses "
              "of the service connections seen",
              seed, operations, changing, qPrintable(counts.join(", ")), skipped, lost);
        QVERIFY(lost >= 2);

        // The service's record against its journal and against what the hubs made; then every
        // board loaded again on every hub.
        collectMade();
        const Tally record = checkRecords();
        qInfo("the service's record: %s", qPrintable(record.text()));
        total.add(record);
        for (int position = 1; position <= 3; ++position) {
            QVERIFY(switchAll(position));
            QVERIFY(settle());
            total.add(checkHubs(qPrintable(QStringLiteral("all on board %1, loaded again").arg(position))));
        }
        const int storedItems = records().size();
        qInfo("seed %u: the service holds %d items on 3 boards; items %s", seed, storedItems, qPrintable(total.text()));
        QVERIFY(storedItems > 0);
        QCOMPARE(total.lost, 0);
        QCOMPARE(total.duplicated, 0);
        QCOMPARE(total.misplaced, 0);
        QCOMPARE(total.different, 0);
    }
};

TESSARY_TEST_MAIN(TestConvergence, QCoreApplication)
#include "tst_convergence.moc"
