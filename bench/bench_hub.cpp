// The hub controller between hubs run as processes of their own (tests/hub/hub_driver) against
// the local test peers (prosody with the hub server stand-in, the cloud stand-in):
//   hub_signin_cold_*: a fresh process's sign-in from login to loginFullDone (REST sign-in over
//     TLS with a client certificate, then the XMPP sign-in over TLS), and its REST part;
//   hub_lookup_*: a call's look-up of the other hub (SEARCHING to CALLING): the hub server's
//     answer to get-hub-jid;
//   hub_call_signalling_*: the call request to the other process and its acceptance back
//     (CALLING to the acceptance), the other hub accepting at once.
// Times come from the events' own monotonic stamps, taken in the hub processes.

#include "bench/BenchSupport.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubProcess.h"

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int kSignIns = 7;
constexpr int kCalls = 60;

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

qint64 firstNs(HubProcess& hub, int from, const std::function<bool(const HubProcess::Event&)>& predicate)
{
    const int index = hub.waitFor(predicate, from, 10000);
    return index < 0 ? -1 : hub.events().at(index).ns;
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication application(argc, argv);
    HubPeers peers;
    QString error;
    if (!peers.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        BenchSupport::print("hub_bench_error", 1, "none");
        return 1;
    }
    const TestHubAccount alpha = peers.addHub(QStringLiteral("3001"), QStringLiteral("Alpha"));
    const TestHubAccount beta = peers.addHub(QStringLiteral("3002"), QStringLiteral("Beta"));

    QVector<double> signIns, restParts;
    for (int i = 0; i < kSignIns; ++i) {
        HubProcess hub(peers, alpha, { "--auto-sign-in" });
        if (!hub.start())
            break;
        const qint64 start = firstNs(hub, 0, [](const HubProcess::Event& e) { return e.mark == "login"; });
        const qint64 ok = firstNs(hub, 0, [](const HubProcess::Event& e) { return e.signal == "loginOk"; });
        const qint64 done = firstNs(hub, 0, [](const HubProcess::Event& e) { return e.signal == "loginFullDone"; });
        if (start < 0 || ok < 0 || done < 0)
            break;
        signIns.append(msBetween(start, done));
        restParts.append(msBetween(start, ok));
    }
    BenchSupport::print("hub_signin_cold_p50", BenchSupport::percentile(signIns, 0.5), "ms");
    BenchSupport::print("hub_signin_cold_max", BenchSupport::percentile(signIns, 1.0), "ms");
    BenchSupport::print("hub_signin_cold_rest_p50", BenchSupport::percentile(restParts, 0.5), "ms");

    HubProcess caller(peers, alpha);
    HubProcess callee(peers, beta, { "--auto-accept" });
    if (!caller.start() || !callee.start() || !caller.signIn() || !callee.signIn()) {
        BenchSupport::print("hub_bench_error", 2, "none");
        return 1;
    }
    const auto status = [](int value) {
        return [value](const HubProcess::Event& e) { return e.signal == "callStatusChanged" && e.status.value(0) == value; };
    };
    QVector<double> lookups, signalling;
    for (int i = 0; i < kCalls; ++i) {
        const int from = caller.mark(), calleeFrom = callee.mark();
        caller.call(QStringLiteral("callToHub"), { beta.id });
        const qint64 searching = firstNs(caller, from, status(0));
        const qint64 calling = firstNs(caller, from, status(1));
        const qint64 accepted = firstNs(caller, from, [](const HubProcess::Event& e) { return e.signal == "callAccepted"; });
        if (searching < 0 || calling < 0 || accepted < 0)
            break;
        lookups.append(msBetween(searching, calling));
        signalling.append(msBetween(calling, accepted));
        caller.call(QStringLiteral("closeCall"));
        if (firstNs(callee, calleeFrom, status(-1)) < 0)
            break;
    }
    BenchSupport::print("hub_lookup_p50", BenchSupport::percentile(lookups, 0.5), "ms");
    BenchSupport::print("hub_lookup_p95", BenchSupport::percentile(lookups, 0.95), "ms");
    BenchSupport::print("hub_call_signalling_p50", BenchSupport::percentile(signalling, 0.5), "ms");
    BenchSupport::print("hub_call_signalling_p95", BenchSupport::percentile(signalling, 0.95), "ms");
    BenchSupport::print("hub_call_rounds", signalling.size(), "calls");
    return 0;
}
