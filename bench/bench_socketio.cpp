// The real-time channel on loopback: two SocketIOClient hubs in one room of the room server
// (tests/peers/socketio) over wss, beside two clients of the npm socket.io client measured in the
// same run against the same server (tests/peers/socketio/bare-client.js).
//   one-way time of a command from one hub to the other, sent every 5 ms: p50 and p95
//   a five-finger stroke (5 starts, 200 points per finger, 5 ends) at the pace of a 120 Hz touch
//   screen: the GUI thread's longest stall while its commands come in
//   (beside the longest stall of an idle second, the machine's own share)
//   the same stroke sent at once: commands per second until the last one arrives, the GUI
//   thread's cost per send, and its longest stall
#include "bench/SocketIOBenchSupport.h"
#include "canvas/realtime/SocketIOClient.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

using namespace BenchSupport;

namespace {

constexpr int kWarmUp = 50;
constexpr int kSamples = 500;
constexpr int kIntervalMs = 5;
constexpr int kFingers = 5;
constexpr int kPointsPerFinger = 200;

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

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication app(argc, argv);

    SocketIOStandIn server;
    if (!startRoomServer(server, "bench_socketio"))
        return 1;
    SocketIOClient sender(hubSettings(server));
    SocketIOClient receiver(hubSettings(server));
    if (!joinRoom(server, { &sender, &receiver }, "bench_socketio"))
        return 1;

    QElapsedTimer clock;
    clock.start();
    OneWayTimes oneWay(clock);
    int received = 0;
    QObject::connect(&receiver, &SocketIOClient::realTimeEventReceived, [&](const QString& text) {
        oneWay.arrived(QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("seq")).toInt(-1));
        ++received;
    });

    // One-way times at a steady pace.
    const auto sendOne = [&](int next) {
        if (next >= kWarmUp)
            oneWay.sent(next);
        sender.sendRealtimeCommand(command(1, 0, next));
    };
    if (!sendAtPace(kWarmUp + kSamples, kIntervalMs, sendOne, [&] { return received; })) {
        std::fprintf(stderr, "bench_socketio: %d of %d commands arrived\n", received, kWarmUp + kSamples);
        return 1;
    }

    // The GUI thread's longest wait for its turn while the commands of a stroke come in, beside the
    // same with no traffic at all: what the machine itself adds.
    StallMeter stalls(clock);
    const qint64 idleStall = stalls.idle();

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

    // At that pace, then at once.
    StrokeTimes times;
    const auto sendStrokeOne = [&](int i) { sender.sendRealtimeCommand(stroke.at(i)); };
    if (!timeStroke(clock, stalls, burst, kFingers, sendStrokeOne, [&] { return received; }, "bench_socketio", "arrived", &times))
        return 1;

    // The npm client against the same server, now.
    const QJsonObject bareFigures = runBareClient(server, kSamples, kIntervalMs, burst, "bench_socketio");

    const double p50 = median(oneWay.times());
    const double p95 = percentile(oneWay.times(), 0.95);
    print("socketio_oneway_p50", p50, "ms");
    print("socketio_oneway_p95", p95, "ms");
    print("socketio_bare_oneway_p50", bareFigures.value(QStringLiteral("oneWayP50")).toDouble(-1), "ms");
    print("socketio_bare_oneway_p95", bareFigures.value(QStringLiteral("oneWayP95")).toDouble(-1), "ms");
    print("socketio_bare_echo_rtt_p50", bareFigures.value(QStringLiteral("echoP50")).toDouble(-1), "ms");
    print("socketio_bare_echo_rtt_p95", bareFigures.value(QStringLiteral("echoP95")).toDouble(-1), "ms");
    const double bareP95 = bareFigures.value(QStringLiteral("oneWayP95")).toDouble(-1);
    print("socketio_oneway_p95_over_bare", bareP95 > 0 ? p95 / bareP95 : -1, "x");
    print("socketio_burst_rate", burst / (double(times.burstTime) / 1e9), "commands/s");
    print("socketio_bare_burst_rate", bareFigures.value(QStringLiteral("burstRate")).toDouble(-1), "commands/s");
    print("socketio_send_cost", double(times.sendCost) / 1e3 / burst, "us/command");
    print("socketio_idle_gui_longest_stall", double(idleStall) / 1e6, "ms");
    print("socketio_stroke_gui_longest_stall", double(times.pacedStall) / 1e6, "ms");
    print("socketio_burst_gui_longest_stall", double(times.burstStall) / 1e6, "ms");
    return 0;
}
