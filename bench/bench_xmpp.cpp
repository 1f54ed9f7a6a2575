// XMPP messaging figures: hub-server events from the stand-in component to the messenger's
// signals, the decoding of one large plural event, and hub-to-hub latency through the test
// server on loopback. Prints `name value unit` lines; never fails on a time.
#include "bench/BenchSupport.h"
#include "tests/common/HubComponentStandIn.h"
#include "tests/common/ProsodyServer.h"
#include "tests/common/TestEnvironment.h"
#include "xmpp/XMPPConstants.h"
#include "xmpp/XMPPMessenger.h"
#include "xmpp/iq/ItemsCreatedIq.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstdio>
#include <memory>
#include <vector>

using namespace BenchSupport;

namespace {

// Both the server accounts and the logins take this value, so the two sides agree by construction.
const QString kPassword = QStringLiteral("bench-password");

// Builds a full address, user@domain/resource. The resource has to be the one connect() logs in
// with, "bench", because the component is given these addresses for the hubs and pushes its events
// to them.
QString jidOf(const QString& user, const QString& resource)
{
    return user + QLatin1Char('@') + QLatin1String(ProsodyServer::domain) + QLatin1Char('/') + resource;
}

// Logs one hub in and waits up to 10 s for its session. The result is null when the login is
// refused at once or the wait runs out, so callers check it before use.
std::unique_ptr<XMPPMessenger> connect(const ProsodyServer& server, const QString& user, const QString& hubId)
{
    auto messenger = std::make_unique<XMPPMessenger>();
    messenger->setCaCertificates(ProsodyServer::caCertificates());
    // The spy exists before the login starts, so a connection made quickly is still recorded.
    QSignalSpy connected(messenger.get(), &XMPPMessenger::connected);
    if (!messenger->login(QStringLiteral("127.0.0.1"), server.clientPort(), user, QLatin1String(ProsodyServer::domain),
                          QStringLiteral("bench"), kPassword)
        || !connected.wait(10000))
        return nullptr;
    messenger->setHubId(hubId);
    messenger->setHubName(hubId);
    return messenger;
}

// Runs the event loop in slices of at most 5 ms until the counter reaches the target or the time
// is up. The counter is taken by reference because the signal handlers raise it while events are
// processed here. The result is read from the counter, so a target reached in the last slice still
// counts.
bool waitFor(const int& counter, int target, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (counter < target && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return counter >= target;
}

QString itemsCreated(int count)
{
    QString items;
    // The JSON sits inside an XML attribute, so its quotes are written as entities.
    const QString content = QStringLiteral("{&quot;uuid&quot;:&quot;{%1}&quot;,&quot;type&quot;:2,&quot;position&quot;:{&quot;x&quot;:10,&quot;y&quot;:20},"
                                           "&quot;size&quot;:{&quot;width&quot;:100,&quot;height&quot;:50},&quot;lineColor&quot;:-16777216}");
    // Each item gets its own number in both places: for i = 7 the id is item-7 and the uuid in the
    // content is {7}. The content is filled in before it is inserted as the second argument.
    for (int i = 0; i < count; ++i)
        items += QStringLiteral("<item-created item-id=\"item-%1\" creation-ts=\"1700000000000\" item-content=\"%2\"/>")
                     .arg(i)
                     .arg(content.arg(i));
    return QStringLiteral("<items-created workspace-id=\"w\"><hub-info name=\"Lab\" id=\"hub-c\"/><items>") + items
        + QStringLiteral("</items></items-created>");
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication app(argc, argv);

    ProsodyServer server;
    if (!server.addAccount(QStringLiteral("bench-a"), kPassword) || !server.addAccount(QStringLiteral("bench-b"), kPassword)
        || !server.start()) {
        std::fprintf(stderr, "bench_xmpp: the XMPP server did not start\n");
        return 1;
    }
    // Declared after the server, so it is destroyed before it.
    HubComponentStandIn component;
    if (!component.start(server, QLatin1String(xmpp::kHubNamespace))) {
        std::fprintf(stderr, "bench_xmpp: the hub component did not start\n");
        return 1;
    }
    // The hub ids registered here are the ones the messengers log in under below, and B's is the
    // one the latency loop sends to.
    component.addHub(QStringLiteral("hub-a"), jidOf(QStringLiteral("bench-a"), QStringLiteral("bench")), QStringLiteral("A"));
    component.addHub(QStringLiteral("hub-b"), jidOf(QStringLiteral("bench-b"), QStringLiteral("bench")), QStringLiteral("B"));
    auto a = connect(server, QStringLiteral("bench-a"), QStringLiteral("hub-a"));
    auto b = connect(server, QStringLiteral("bench-b"), QStringLiteral("hub-b"));
    if (!a || !b) {
        std::fprintf(stderr, "bench_xmpp: the two hubs did not connect\n");
        return 1;
    }
    const QString me = jidOf(QStringLiteral("bench-a"), QStringLiteral("bench"));

    // 1,000 item-updated events, pushed as fast as the component writes them.
    int updates = 0;
    QObject::connect(a.get(), &XMPPMessenger::itemUpdated, [&updates] { ++updates; });
    const QString update = QStringLiteral("<item-updated workspace-id=\"w\" item-id=\"i\" creation-ts=\"1\" last-modification-ts=\"2\" "
                                          "item-content=\"{&quot;type&quot;:1}\"><hub-info name=\"Lab\" id=\"hub-c\"/></item-updated>");
    QElapsedTimer timer;
    timer.start();
    component.push(me, update, 1000);
    // The lower bound of 1 ms keeps the division defined. For example, 1000 events in 250 ms give
    // 1000 * 1000 / 250 = 4000 events/s. If the events do not all arrive in time, the figure is
    // left out and the run goes on.
    if (waitFor(updates, 1000, 60000))
        print("xmpp_item_updated_events_per_second", qRound(1000.0 * 1000.0 / qMax<qint64>(1, timer.elapsed())), "events/s", 0);

    // One items-created event with 500 items: from the push to the last item signal, and the
    // decoding alone.
    int created = 0;
    // The plural event is counted by its single-item signals, so the target below is 500 and not
    // 1.
    QObject::connect(a.get(), &XMPPMessenger::itemCreated, [&created] { ++created; });
    const QString plural = itemsCreated(500);
    timer.restart();
    component.push(me, plural);
    if (waitFor(created, 500, 60000)) {
        print("xmpp_items_created_500_delivery_ms", timer.elapsed(), "ms", 0);
        print("xmpp_items_created_events_per_second", qRound(500.0 * 1000.0 / qMax<qint64>(1, timer.elapsed())), "events/s", 0);
    }
    // Only the opening part goes through arg(); the event is appended afterwards, so its text is
    // never searched for placeholders.
    const QString stanza = QStringLiteral("<iq xmlns=\"jabber:client\" type=\"set\" id=\"x\" from=\"hub.xmpp.tessary.test\"><hub xmlns=\"%1\" ts=\"1\">")
                               .arg(xmpp::kHubNamespace)
        + plural + QStringLiteral("</hub></iq>");
    std::vector<double> decodes;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer decode;
        decode.start();
        // Building the document is inside the timed part, so the figure covers XML text to DOM as
        // well as DOM to items, without any network. The second argument turns on namespace
        // processing.
        QDomDocument document;
        document.setContent(stanza, true);
        xmpp::iq::ItemsCreatedIq iq;
        iq.parse(document.documentElement());
        if (iq.items().size() != 500)
            return 0;
        decodes.push_back(decode.nsecsElapsed() / 1e6);
    }
    print("xmpp_items_created_500_decode_ms", median(decodes), "ms", 2);

    // Hub-to-hub latency: one message at a time from A to B through the server.
    QSignalSpy found(a.get(), &XMPPMessenger::getHubIdConnected);
    // The lookup comes before the timed loop, so its round trip is not part of any latency. Its
    // outcome is not checked: after 5 s the loop starts anyway.
    a->getHubJid(QStringLiteral("hub-b"));
    found.wait(5000);
    int received = 0;
    QObject::connect(b.get(), &XMPPMessenger::webrtcNegotiationReceived, [&received] { ++received; });
    std::vector<double> latencies;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer one;
        one.start();
        a->webrtcNegotiation(QStringLiteral("hub-b"), QStringLiteral("candidate"), 1, QStringLiteral("0"), 0,
                             QStringLiteral("candidate:1 1 udp 2122260223 192.0.2.1 54400 typ host"));
        // The count is cumulative, so message i is in when it reaches i + 1. A lost message ends
        // the loop, since its late arrival would be taken for the next one; the times gathered so
        // far are still reported.
        if (!waitFor(received, i + 1, 5000))
            break;
        // A full run keeps 280 of the 300 times.
        if (i >= 20) // the first ones warm up the connection
            latencies.push_back(one.nsecsElapsed() / 1e6);
    }
    // Nothing is gathered when the loop breaks off within the first 20 messages, and then no
    // latency is printed.
    if (!latencies.empty()) {
        print("xmpp_hub_to_hub_latency_p50_ms", median(latencies), "ms", 2);
        print("xmpp_hub_to_hub_latency_p95_ms", percentile(latencies, 0.95), "ms", 2);
    }
    return 0;
}
