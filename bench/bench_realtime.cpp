// Live drawing commands between two hubs on loopback: the live-command listeners of two hubs
// (codec, socket.io client, room server of tests/peers/socketio over wss, codec again, applied on
// the receiving canvas), beside two clients of the npm socket.io client measured in the same run
// against the same server (tests/peers/socketio/bare-client.js).
//   one-way time of a pen point from one canvas to the other, sent every 5 ms: p50 and p95
//   a five-finger stroke (5 starts, 200 points per finger, 5 ends) at the pace of a 120 Hz touch
//   screen: the GUI thread's longest stall while its commands are applied
//   (beside the longest stall of an idle second, the machine's own share)
//   the same stroke sent at once: commands per second until the last one is applied, and the
//   GUI thread's cost of sending one and of reading and applying one
#include "bench/SocketIOBenchSupport.h"
#include "canvas/realtime/SocketIOClient.h"
#include "canvas/realtime/SocketIORealTimeListener.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/RealTimeTestSupport.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/PenModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace BenchSupport;

namespace {

constexpr int kWarmUp = 50;
constexpr int kSamples = 500;
constexpr int kIntervalMs = 5;
constexpr int kFingers = 5;
constexpr int kPointsPerFinger = 200;

QByteArray fingerId(int finger)
{
    return QStringLiteral("{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a6%1}").arg(finger).toUtf8();
}

// The sequence number a point carries as its whole x: "updateDrawing <id> 1 (<x>,<y>)".
int sequenceOf(const QString& call)
{
    const int open = call.lastIndexOf(QLatin1Char('('));
    const int comma = call.indexOf(QLatin1Char(','), open);
    return open < 0 || comma < 0 ? -1 : call.midRef(open + 1, comma - open - 1).toInt();
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // The pen items that start the strokes are Qt Quick items.
    QGuiApplication app(argc, argv);

    SocketIOStandIn server;
    if (!startRoomServer(server, "bench_realtime"))
        return 1;
    SocketIOClient senderClient(hubSettings(server));
    SocketIOClient receiverClient(hubSettings(server));
    RealTimeTest::RecordingCanvas senderCanvas;
    RealTimeTest::RecordingCanvas receiverCanvas;
    SocketIORealTimeListener sender(&senderClient);
    SocketIORealTimeListener receiver(&receiverClient);
    sender.setWhiteboardCanvas(&senderCanvas);
    receiver.setWhiteboardCanvas(&receiverCanvas);
    if (!joinRoom(server, { &senderClient, &receiverClient }, "bench_realtime"))
        return 1;

    QElapsedTimer clock;
    clock.start();
    OneWayTimes oneWay(clock);
    int applied = 0;
    receiverCanvas.onCall = [&](const QString& call) {
        oneWay.arrived(sequenceOf(call));
        ++applied;
        // Nothing kept: only the times count here.
        receiverCanvas.calls.clear();
    };

    // One-way times at a steady pace, one pen point each.
    const QByteArray paced = fingerId(9);
    const auto sendOne = [&](int next) {
        if (next >= kWarmUp)
            oneWay.sent(next);
        sender.onShapeUpdated(paced, MoxelTypes::Pen, QPointF(next, 200.25));
    };
    if (!sendAtPace(kWarmUp + kSamples, kIntervalMs, sendOne, [&] { return applied; })) {
        std::fprintf(stderr, "bench_realtime: %d of %d commands applied\n", applied, kWarmUp + kSamples);
        return 1;
    }
    oneWay.stop();

    // The GUI thread's longest wait for its turn while the commands of a stroke are applied, beside
    // the same with no traffic at all: what the machine itself adds.
    StallMeter stalls(clock);
    const qint64 idleStall = stalls.idle();

    // A five-finger stroke as the drawing tools send it: starts, points, ends.
    std::vector<std::unique_ptr<IShape>> pens;
    for (int finger = 0; finger < kFingers; ++finger) {
        auto* model = new PenModel;
        model->setId(fingerId(finger));
        model->setLineColor(QColor(0, 0, 255));
        model->setLineWidth(4);
        pens.emplace_back(ShapeFactory::getInstance().createItem(model, nullptr));
    }
    std::vector<std::function<void()>> stroke;
    for (int finger = 0; finger < kFingers; ++finger)
        stroke.push_back([&, finger] { sender.onShapeStart(pens.at(std::size_t(finger)).get(), QPointF(100 + 10 * finger, 100)); });
    for (int point = 0; point < kPointsPerFinger; ++point)
        for (int finger = 0; finger < kFingers; ++finger)
            stroke.push_back([&, finger, point] {
                sender.onShapeUpdated(fingerId(finger), MoxelTypes::Pen, QPointF(100 + 10 * finger + point * 0.75, 100 + point * 1.25));
            });
    for (int finger = 0; finger < kFingers; ++finger)
        stroke.push_back([&, finger] {
            sender.onShapeEnded(fingerId(finger), MoxelTypes::Pen, QPointF(100 + 10 * finger + kPointsPerFinger, 400));
        });
    const int burst = int(stroke.size());

    // At the pace of a 120 Hz touch screen (five points every 8 ms), then at once.
    StrokeTimes times;
    const auto sendStrokeOne = [&](int i) { stroke.at(std::size_t(i))(); };
    if (!timeStroke(clock, stalls, burst, kFingers, sendStrokeOne, [&] { return applied; }, "bench_realtime", "applied", &times))
        return 1;

    // The GUI thread's own cost of a received pen point: read, checked, applied.
    RealTimeTest::RecordingCanvas quiet;
    RealTimeTest::CapturingListener local;
    local.setWhiteboardCanvas(&quiet);
    quiet.onCall = [&quiet](const QString&) { quiet.calls.clear(); };
    const QString point = QStringLiteral("{\"action\":1,\"type\":1,\"uuid\":\"%1\",\"x\":1234.5625,\"y\":-87.25}")
                              .arg(QString::fromUtf8(fingerId(3)));
    constexpr int kReads = 20000;
    const qint64 readStart = clock.nsecsElapsed();
    for (int i = 0; i < kReads; ++i)
        local.onRealTimeCommandReceive(point);
    const qint64 readCost = clock.nsecsElapsed() - readStart;
    local.setWhiteboardCanvas(nullptr);

    // The npm client against the same server, now.
    const QJsonObject bareFigures = runBareClient(server, kSamples, kIntervalMs, burst, "bench_realtime");

    const double p50 = median(oneWay.times());
    const double p95 = percentile(oneWay.times(), 0.95);
    const double bareP95 = bareFigures.value(QStringLiteral("oneWayP95")).toDouble(-1);
    const double echoP95 = bareFigures.value(QStringLiteral("echoP95")).toDouble(-1);
    print("realtime_oneway_p50", p50, "ms");
    print("realtime_oneway_p95", p95, "ms");
    print("realtime_bare_oneway_p50", bareFigures.value(QStringLiteral("oneWayP50")).toDouble(-1), "ms");
    print("realtime_bare_oneway_p95", bareP95, "ms");
    print("realtime_bare_echo_rtt_p50", bareFigures.value(QStringLiteral("echoP50")).toDouble(-1), "ms");
    print("realtime_bare_echo_rtt_p95", echoP95, "ms");
    print("realtime_oneway_p95_over_bare_oneway", bareP95 > 0 ? p95 / bareP95 : -1, "x");
    print("realtime_oneway_p95_over_bare_echo", echoP95 > 0 ? p95 / echoP95 : -1, "x");
    print("realtime_stroke_rate", burst / (double(times.burstTime) / 1e9), "commands/s");
    print("realtime_bare_burst_rate", bareFigures.value(QStringLiteral("burstRate")).toDouble(-1), "commands/s");
    print("realtime_send_cost", double(times.sendCost) / 1e3 / burst, "us/command");
    print("realtime_receive_cost", double(readCost) / 1e3 / kReads, "us/command");
    print("realtime_idle_gui_longest_stall", double(idleStall) / 1e6, "ms");
    print("realtime_stroke_gui_longest_stall", double(times.pacedStall) / 1e6, "ms");
    print("realtime_burst_gui_longest_stall", double(times.burstStall) / 1e6, "ms");
    sender.setWhiteboardCanvas(nullptr);
    receiver.setWhiteboardCanvas(nullptr);
    return 0;
}
