// Three hubs on one workspace keep one state: each a process of its own (sync_hub_driver) with the
// hub's board synchronisation, on the local service (the cloud stand-in, the XMPP server with the
// hub server stand-in, the real-time room server). A seeded run of mixed changes (rectangles
// drawn, moved and erased, undo and redo, board switches, then all on one board), during which two
// hubs lose their XMPP connection once and come back; afterwards every hub's boards equal the
// service's record, the board each shows as it stands and every board loaded again.
//
// TESSARY_CONVERGENCE_SEED and TESSARY_CONVERGENCE_OPERATIONS change the run (38 and 1000).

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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>
#include <memory>

namespace {

struct Tally
{
    int lost = 0;
    int duplicated = 0;
    int different = 0;
};

QPointF positionOf(const QJsonObject& content)
{
    const QJsonValue position = content.value("position");
    if (position.isArray())
        return QPointF(position[0].toDouble(), position[1].toDouble());
    return QPointF(position["x"].toDouble(), position["y"].toDouble());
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

    // What the service holds on a board: shape id -> (service id, content).
    QHash<QString, QPair<QString, QJsonObject>> stored(const QString& board)
    {
        QHash<QString, QPair<QString, QJsonObject>> items;
        for (const QJsonValue& value : m_peers.cloud().control("GET", "/state").toObject().value("boards").toArray()) {
            if (value["uuid"].toString() != board)
                continue;
            for (const QJsonValue& item : value["items"].toArray()) {
                const QJsonObject content = QJsonDocument::fromJson(item["content"].toString().toUtf8()).object();
                items.insert(content.value("uuid").toString(), { item["uuid"].toString(), content });
            }
        }
        return items;
    }

    // The hub's open board as it shows it, against the service's record of that board.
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
        const auto items = stored(*board);
        QHash<QString, int> seen;
        for (const QJsonValue& shape : dump.value("shapes").toArray()) {
            const QString id = shape["id"].toString();
            if (++seen[id] > 1 || !items.contains(id)) {
                ++tally.duplicated;
                qInfo("hub %d board %s shows %s, which the service does not hold (or twice)", hub + 1, qPrintable(*board), qPrintable(id));
                continue;
            }
            const auto item = items.value(id);
            const QPointF position = positionOf(item.second);
            if (shape["external"].toString() != item.first || qAbs(shape["x"].toDouble() - position.x()) > 0.5
                || qAbs(shape["y"].toDouble() - position.y()) > 0.5) {
                ++tally.different;
                qInfo("hub %d board %s: %s shown as %s at (%g, %g), stored as %s at (%g, %g)", hub + 1, qPrintable(*board), qPrintable(id),
                      qPrintable(shape["external"].toString()), shape["x"].toDouble(), shape["y"].toDouble(), qPrintable(item.first),
                      position.x(), position.y());
            }
        }
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            if (!seen.contains(it.key())) {
                ++tally.lost;
                qInfo("hub %d board %s lacks %s (%s)", hub + 1, qPrintable(*board), qPrintable(it.key()), qPrintable(it.value().first));
            }
        return tally;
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

    // Every hub on the board at that position, loaded.
    bool switchAll(int position)
    {
        const QString board = m_boards.at(position - 1);
        for (auto& hub : m_hubs) {
            const int from = hub->size();
            const int shown = hub->last("loaded");
            if (shown >= 0 && hub->events().at(shown).value("board").toString() == board)
                continue;
            hub->send({ { "op", "switch" }, { "board", position } });
            if (hub->waitFor([&board](const QJsonObject& event) {
                    return event.value("mark").toString() == "loaded" && event.value("board").toString() == board;
                }, from, 30000) < 0)
                return false;
        }
        return true;
    }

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
            QVERIFY(m_hubs[n]->start(settings, data, n + 1, QStringLiteral("convergence-hub-%1").arg(n + 1)));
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

    void everyHubEndsWithTheServicesRecord()
    {
        const quint32 seed = quint32(qEnvironmentVariableIntValue("TESSARY_CONVERGENCE_SEED") ?: 38);
        const int operations = qEnvironmentVariableIntValue("TESSARY_CONVERGENCE_OPERATIONS") ?: 1000;
        QRandomGenerator random(seed);
        QMap<QString, int> made;
        std::array<int, 3> drawn { 0, 0, 0 };
        QElapsedTimer run;
        run.start();
        // Board switches reload a board from the service, which would hide what a hub failed to
        // apply: the last part of the run has every hub on the first board, switching no more.
        const int together = operations * 3 / 5;
        for (int i = 0; i < operations; ++i) {
            // Two hubs lose their XMPP connection once each: in the middle of the first part, and in
            // the middle of the last.
            if (i == operations / 3 || i == operations * 4 / 5) {
                const int hub = i == operations / 3 ? 1 : 2;
                QVERIFY(m_relays[hub]->cut() > 0);
                made["connection dropped"] += 1;
            }
            if (i == together)
                QVERIFY(switchAll(1));
            const int hub = int(random.bounded(3));
            int roll = int(random.bounded(100));
            if (i >= together && roll >= 87)
                roll = int(random.bounded(87));
            QJsonObject command;
            if (roll < 30) {
                command = { { "op", "draw" }, { "n", ++drawn[hub] }, { "x", int(random.bounded(3000)) }, { "y", int(random.bounded(1800)) } };
            } else if (roll < 55) {
                command = { { "op", "move" }, { "pick", int(random.bounded(1000)) }, { "x", int(random.bounded(3000)) },
                            { "y", int(random.bounded(1800)) } };
            } else if (roll < 70) {
                command = { { "op", "delete" }, { "pick", int(random.bounded(1000)) } };
            } else if (roll < 80) {
                command = { { "op", "undo" } };
            } else if (roll < 87) {
                command = { { "op", "redo" } };
            } else {
                command = { { "op", "switch" }, { "board", int(random.bounded(3)) + 1 } };
            }
            made[command.value("op").toString()] += 1;
            m_hubs[hub]->send(command);
            QTest::qWait(int(random.bounded(5, 40)));
        }
        const qint64 changing = run.elapsed();
        QVERIFY2(settle(), "the hubs did not come to rest");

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

        // Each hub's board as it stands after the run, then every board of the workspace on every hub.
        Tally total;
        auto check = [&](const char* when) {
            for (int n = 0; n < 3; ++n) {
                QString board;
                const Tally tally = compare(n, &board);
                qInfo("%s: hub %d, board %d: %d lost, %d duplicated or unknown, %d different", when, n + 1, int(m_boards.indexOf(board)) + 1,
                      tally.lost, tally.duplicated, tally.different);
                total.lost += qAbs(tally.lost);
                total.duplicated += tally.duplicated;
                total.different += tally.different;
            }
        };
        check("after the run");
        for (int position = 1; position <= 3; ++position) {
            QVERIFY(switchAll(position));
            QVERIFY(settle());
            check(qPrintable(QStringLiteral("all on board %1").arg(position)));
        }
        int storedItems = 0;
        for (const QString& board : qAsConst(m_boards))
            storedItems += stored(board).size();
        qInfo("the service holds %d items on 3 boards; items lost %d, duplicated %d, different %d", storedItems, total.lost,
              total.duplicated, total.different);
        QVERIFY(storedItems > 0);
        QCOMPARE(total.lost, 0);
        QCOMPARE(total.duplicated, 0);
        QCOMPARE(total.different, 0);
    }
};

TESSARY_TEST_MAIN(TestConvergence, QCoreApplication)
#include "tst_convergence.moc"
