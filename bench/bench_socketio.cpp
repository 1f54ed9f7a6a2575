// The real-time channel on loopback: two SocketIOClient hubs in one room of the room server
// (tests/peers/socketio) over wss, beside two clients of the npm socket.io client measured in the
// same run against the same server (tests/peers/socketio/bare-client.js).
//   one-way time of a command from one hub to the other, sent every 5 ms: p50 and p95
//   a five-finger stroke (5 starts, 200 points per finger, 5 ends) at the pace of a 120 Hz touch
//   screen: the GUI thread's longest stall while its commands come in
//   (beside the longest stall of an idle second, the machine's own share)
//   the same stroke sent at once: commands per second until the last one arrives, the GUI
//   thread's cost per send, and its longest stall
#include "canvas/SocketIOClient.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kWarmUp = 50;
constexpr int kSamples = 500;
constexpr int kIntervalMs = 5;
constexpr int kFingers = 5;
constexpr int kPointsPerFinger = 200;

const QString kWorkspace = QStringLiteral("{0b9d3c52-8f0e-4c41-9a57-3d7c8f2e6a10}");
const QString kBoard = QStringLiteral("{6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9}");

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(std::min<int>(values.size() - 1, int(p * (values.size() - 1) + 0.5)));
}

// Runs the event loop until done() holds or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

QString command(int action, int finger, int seq)
{
    // As the codec writes a pen point: compact, keys in order.
    return QStringLiteral("{\"action\":%1,\"seq\":%2,\"type\":1,\"uuid\":\"{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a6%3}\","
                          "\"x\":%4,\"y\":%5}")
        .arg(action)
        .arg(seq)
        .arg(finger)
        .arg(100.0 + seq * 0.25, 0, 'g', 17)
        .arg(200.0 - seq * 0.5, 0, 'g', 17);
}

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication app(argc, argv);

    SocketIOStandIn server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_socketio: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    SocketIOClient::Settings settings;
    settings.connection.url = server.secureUrl();
    settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
    settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    settings.serialNumber = QStringLiteral("TSY-BENCH");
    SocketIOClient sender(settings);
    SocketIOClient receiver(settings);
    if (!runUntil([&] { return sender.isConnected() && receiver.isConnected(); })) {
        std::fprintf(stderr, "bench_socketio: no connection\n");
        return 1;
    }
    for (SocketIOClient* hub : { &sender, &receiver }) {
        hub->setWorkspaceUuid(kWorkspace);
        hub->setBoardUuid(kBoard);
        hub->connectToRoom();
    }
    if (!server.waitFor([&](const QJsonArray&) {
            return server.rooms().value(kWorkspace + QLatin1Char('/') + kBoard).toArray().size() == 2;
        })) {
        std::fprintf(stderr, "bench_socketio: the hubs did not join the room\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    QHash<int, qint64> sentAt;
    QVector<double> oneWay;
    int received = 0;
    QObject::connect(&receiver, &SocketIOClient::realTimeEventReceived, [&](const QString& text) {
        const qint64 at = clock.nsecsElapsed();
        ++received;
        const int seq = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("seq")).toInt(-1);
        const auto found = sentAt.constFind(seq);
        if (found != sentAt.constEnd())
            oneWay.append(double(at - found.value()) / 1e6);
    });

    // One-way times at a steady pace.
    int next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (next >= kWarmUp)
            sentAt.insert(next, clock.nsecsElapsed());
        sender.sendRealtimeCommand(command(1, 0, next));
        if (++next == kWarmUp + kSamples)
            pace.stop();
    });
    pace.start(kIntervalMs);
    if (!runUntil([&] { return received == kWarmUp + kSamples; })) {
        std::fprintf(stderr, "bench_socketio: %d of %d commands arrived\n", received, kWarmUp + kSamples);
        return 1;
    }

    // The GUI thread's longest wait for its turn while the commands of a stroke come in.
    qint64 longestStall = 0;
    qint64 lastTick = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick)
            longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });

    // The same with no traffic at all: what the machine itself adds.
    lastTick = 0;
    tick.start(1);
    const qint64 idleUntil = clock.nsecsElapsed() + 1000000000LL;
    runUntil([&] { return clock.nsecsElapsed() >= idleUntil; });
    tick.stop();
    const qint64 idleStall = longestStall;
    longestStall = 0;

    // A five-finger stroke as a 120 Hz touch screen gives it: five points every 8 ms.
    QStringList stroke;
    int seq = 100000;
    for (int finger = 0; finger < kFingers; ++finger)
        stroke.append(command(0, finger, seq++));
    for (int point = 0; point < kPointsPerFinger; ++point)
        for (int finger = 0; finger < kFingers; ++finger)
            stroke.append(command(1, finger, seq++));
    for (int finger = 0; finger < kFingers; ++finger)
        stroke.append(command(2, finger, seq++));
    const int burst = stroke.size();

    int before = received;
    int sentCount = 0;
    QTimer touch;
    touch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&touch, &QTimer::timeout, [&] {
        for (int finger = 0; finger < kFingers && sentCount < burst; ++finger)
            sender.sendRealtimeCommand(stroke.at(sentCount++));
        if (sentCount == burst)
            touch.stop();
    });
    lastTick = 0;
    tick.start(1);
    touch.start(8);
    if (!runUntil([&] { return received == before + burst; })) {
        std::fprintf(stderr, "bench_socketio: %d of %d stroke commands arrived\n", received - before, burst);
        return 1;
    }
    tick.stop();
    const qint64 pacedStall = longestStall;

    // The same stroke at once.
    before = received;
    longestStall = 0;
    const qint64 start = clock.nsecsElapsed();
    for (const QString& text : stroke)
        sender.sendRealtimeCommand(text);
    const qint64 sendCost = clock.nsecsElapsed() - start;
    lastTick = clock.nsecsElapsed();
    tick.start(1);
    if (!runUntil([&] { return received == before + burst; })) {
        std::fprintf(stderr, "bench_socketio: %d of %d stroke commands arrived\n", received - before, burst);
        return 1;
    }
    const qint64 burstTime = clock.nsecsElapsed() - start;
    tick.stop();

    // The npm client against the same server, now.
    QProcess bare;
    bare.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bare.start(PeerProcess::nodeProgram(),
               { SocketIOStandIn::peerFolder() + QStringLiteral("/bare-client.js"), QStringLiteral("--url"),
                 server.secureUrl().toString(), QStringLiteral("--ca"), CloudStandIn::caCertificateFile(),
                 QStringLiteral("--samples"), QString::number(kSamples), QStringLiteral("--interval"),
                 QString::number(kIntervalMs), QStringLiteral("--burst"), QString::number(burst) });
    QJsonObject bareFigures;
    if (bare.waitForFinished(60000) && bare.exitCode() == 0)
        bareFigures = QJsonDocument::fromJson(bare.readAllStandardOutput()).object();
    else
        std::fprintf(stderr, "bench_socketio: the npm client did not finish\n");

    const double p50 = percentile(oneWay, 0.5);
    const double p95 = percentile(oneWay, 0.95);
    print("socketio_oneway_p50", p50, "ms");
    print("socketio_oneway_p95", p95, "ms");
    print("socketio_bare_oneway_p50", bareFigures.value(QStringLiteral("oneWayP50")).toDouble(-1), "ms");
    print("socketio_bare_oneway_p95", bareFigures.value(QStringLiteral("oneWayP95")).toDouble(-1), "ms");
    print("socketio_bare_echo_rtt_p50", bareFigures.value(QStringLiteral("echoP50")).toDouble(-1), "ms");
    print("socketio_bare_echo_rtt_p95", bareFigures.value(QStringLiteral("echoP95")).toDouble(-1), "ms");
    const double bareP95 = bareFigures.value(QStringLiteral("oneWayP95")).toDouble(-1);
    print("socketio_oneway_p95_over_bare", bareP95 > 0 ? p95 / bareP95 : -1, "x");
    print("socketio_burst_rate", burst / (double(burstTime) / 1e9), "commands/s");
    print("socketio_bare_burst_rate", bareFigures.value(QStringLiteral("burstRate")).toDouble(-1), "commands/s");
    print("socketio_send_cost", double(sendCost) / 1e3 / burst, "us/command");
    print("socketio_idle_gui_longest_stall", double(idleStall) / 1e6, "ms");
    print("socketio_stroke_gui_longest_stall", double(pacedStall) / 1e6, "ms");
    print("socketio_burst_gui_longest_stall", double(longestStall) / 1e6, "ms");
    return 0;
}
