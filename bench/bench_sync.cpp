// From a change on one hub to its event handled on another, through the local service: two hubs
// (sync_hub_driver, each a process with the hub's board synchronisation) on one board of one
// workspace on the cloud stand-in, the test XMPP server with the hub server stand-in and the room
// server. The first hub draws rectangles and then moves each once, one change every 40 ms; for
// each change, the time from the change made on the first hub (its whiteboard reports it) to the
// second hub's canvas manager having taken the item's event.
//
//   sync_change_created_p50 / _p95, sync_change_updated_p50 / _p95, sync_change_p50 / _p95   ms
//
// TESSARY_BENCH_SYNC_CHANGES: how many changes (500), half drawn, half moved.

#include "bench/BenchSupport.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/SyncHubProcess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>
#include <memory>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "bench_sync: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication application(argc, argv);
    const int changes = qMax(2, qEnvironmentVariableIntValue("TESSARY_BENCH_SYNC_CHANGES") ?: 500) / 2 * 2;

    HubPeers peers;
    QString error;
    if (!peers.start(&error))
        return fail(qPrintable(error));
    SocketIOStandIn realtime;
    if (!realtime.start())
        return fail("the room server did not start");
    QTemporaryDir folder;
    std::array<TestHubAccount, 2> accounts { peers.addHub(QStringLiteral("381001"), QStringLiteral("Maker")),
                                             peers.addHub(QStringLiteral("381002"), QStringLiteral("Watcher")) };
    std::array<std::unique_ptr<SyncHubProcess>, 2> hubs;
    for (int n = 0; n < 2; ++n) {
        const QString data = folder.filePath(QStringLiteral("hub-%1").arg(n + 1));
        const QString settings = peers.writeSettings(accounts[n], data, { { "realtime/url", realtime.secureUrl().toString() } });
        hubs[n] = std::make_unique<SyncHubProcess>();
        if (!hubs[n]->start(settings, data, n + 1, QStringLiteral("bench-sync-hub-%1").arg(n + 1), { "--timings" })
            || hubs[n]->waitForMark("signedIn") < 0)
            return fail("a hub did not sign in");
    }

    // The first hub's workspace, which the second joins.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(peers.cloud().baseUrl() + QStringLiteral("/sec/hub/workspaces")));
    request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
    request.setRawHeader("X-Api-Token", peers.cloud().issueToken(accounts[0].serial).toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = network.post(request, R"({"title":"Timing","description":"","width":3840,"height":2160})");
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(15000);
    const QString workspace = QJsonDocument::fromJson(reply->readAll()).object().value("uuid").toString();
    delete reply;
    if (workspace.isEmpty())
        return fail("no workspace");
    hubs[0]->send({ { "op", "open" }, { "workspace", workspace } });
    if (hubs[0]->waitForMark("loaded") < 0)
        return fail("the first hub did not show its board");
    hubs[1]->send({ { "op", "join" }, { "hub", accounts[0].id } });
    if (hubs[1]->waitForMark("loaded") < 0)
        return fail("the second hub did not join");
    QTest::qWait(500);

    // Half the changes draw, the other half move what was drawn; the first few of each warm up.
    const int from = hubs[0]->size();
    for (int i = 0; i < changes / 2; ++i) {
        hubs[0]->send({ { "op", "draw" }, { "n", i + 1 }, { "x", 40 + (i % 50) * 70 }, { "y", 40 + (i / 50) * 60 } });
        QTest::qWait(40);
    }
    QStringList drawn;
    BenchSupport::runUntil([&] {
        drawn.clear();
        for (const QJsonObject& event : hubs[0]->events().mid(from))
            if (event.value("made") == "draw")
                drawn.append(event.value("shape").toString());
        return drawn.size() == changes / 2;
    }, 30000);
    if (drawn.size() != changes / 2)
        return fail("the first hub did not draw every rectangle");
    for (int k = 0; k < changes / 2; ++k) {
        hubs[0]->send({ { "op", "move" }, { "shape", drawn.at(k) }, { "x", 60 + (k % 50) * 70 }, { "y", 1000 + (k / 50) * 60 } });
        QTest::qWait(40);
    }

    // Each change's time from made to heard.
    const auto kindOf = [](const QString& made) { return made == "draw" ? QStringLiteral("created") : QStringLiteral("updated"); };
    QHash<QString, double> madeAt;
    int made = 0;
    const bool allMade = BenchSupport::runUntil([&] {
        made = 0;
        for (const QJsonObject& event : hubs[0]->events().mid(from))
            made += event.contains("made");
        return made == changes;
    }, 30000);
    if (!allMade)
        return fail("the first hub did not make every change");
    for (const QJsonObject& event : hubs[0]->events().mid(from))
        if (event.contains("made"))
            madeAt.insert(kindOf(event.value("made").toString()) + ' ' + event.value("shape").toString(), event.value("ns").toDouble());
    QHash<QString, double> heardAt;
    const bool allHeard = BenchSupport::runUntil([&] {
        for (const QJsonObject& event : hubs[1]->events()) {
            const QString key = event.value("heard").toString() + ' ' + event.value("shape").toString();
            if (madeAt.contains(key) && !heardAt.contains(key))
                heardAt.insert(key, event.value("ns").toDouble());
        }
        return heardAt.size() == madeAt.size();
    }, 60000);
    if (!allHeard)
        return fail(qPrintable(QStringLiteral("the second hub heard %1 of %2 changes").arg(heardAt.size()).arg(madeAt.size())));

    QVector<double> all, created, updated;
    const int warmUp = qMin(10, changes / 10);
    int index = 0;
    for (const QJsonObject& event : hubs[0]->events().mid(from)) {
        if (!event.contains("made"))
            continue;
        const QString key = kindOf(event.value("made").toString()) + ' ' + event.value("shape").toString();
        const double ms = (heardAt.value(key) - madeAt.value(key)) / 1e6;
        const int inKind = index++ % (changes / 2);
        if (inKind < warmUp)
            continue;
        all.append(ms);
        (key.startsWith("created") ? created : updated).append(ms);
    }
    BenchSupport::print("sync_change_created_p50", BenchSupport::percentile(created, 0.5), "ms", 2);
    BenchSupport::print("sync_change_created_p95", BenchSupport::percentile(created, 0.95), "ms", 2);
    BenchSupport::print("sync_change_updated_p50", BenchSupport::percentile(updated, 0.5), "ms", 2);
    BenchSupport::print("sync_change_updated_p95", BenchSupport::percentile(updated, 0.95), "ms", 2);
    BenchSupport::print("sync_change_p50", BenchSupport::percentile(all, 0.5), "ms", 2);
    BenchSupport::print("sync_change_p95", BenchSupport::percentile(all, 0.95), "ms", 2);
    BenchSupport::print("sync_changes_measured", all.size(), "changes", 0);
    for (auto& hub : hubs)
        hub->stop();
    return 0;
}
