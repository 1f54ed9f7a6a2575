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
#include "canvas/SocketIOClient.h"
#include "canvas/SocketIORealTimeListener.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/RealTimeTestSupport.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/PenModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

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

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // The pen items that start the strokes are Qt Quick items.
    QGuiApplication app(argc, argv);

    SocketIOStandIn server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_realtime: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    SocketIOClient::Settings settings;
    settings.connection.url = server.secureUrl();
    settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
    settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    settings.serialNumber = QStringLiteral("TSY-BENCH");
    SocketIOClient senderClient(settings);
    SocketIOClient receiverClient(settings);
    RealTimeTest::RecordingCanvas senderCanvas;
    RealTimeTest::RecordingCanvas receiverCanvas;
    SocketIORealTimeListener sender(&senderClient);
    SocketIORealTimeListener receiver(&receiverClient);
    sender.setWhiteboardCanvas(&senderCanvas);
    receiver.setWhiteboardCanvas(&receiverCanvas);
    if (!runUntil([&] { return senderClient.isConnected() && receiverClient.isConnected(); })) {
        std::fprintf(stderr, "bench_realtime: no connection\n");
        return 1;
    }
    for (SocketIOClient* hub : { &senderClient, &receiverClient }) {
        hub->setWorkspaceUuid(kWorkspace);
        hub->setBoardUuid(kBoard);
        hub->connectToRoom();
    }
    if (!server.waitFor([&](const QJsonArray&) {
            return server.rooms().value(kWorkspace + QLatin1Char('/') + kBoard).toArray().size() == 2;
        })) {
        std::fprintf(stderr, "bench_realtime: the hubs did not join the room\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    QHash<int, qint64> sentAt;
    QVector<double> oneWay;
    int applied = 0;
    receiverCanvas.onCall = [&](const QString& call) {
        const qint64 at = clock.nsecsElapsed();
        ++applied;
        const auto found = sentAt.constFind(sequenceOf(call));
        if (found != sentAt.constEnd())
            oneWay.append(double(at - found.value()) / 1e6);
        // Nothing kept: only the times count here.
        receiverCanvas.calls.clear();
    };

    // One-way times at a steady pace, one pen point each.
    const QByteArray paced = fingerId(9);
    int next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (next >= kWarmUp)
            sentAt.insert(next, clock.nsecsElapsed());
        sender.onShapeUpdated(paced, MoxelTypes::Pen, QPointF(next, 200.25));
        if (++next == kWarmUp + kSamples)
            pace.stop();
    });
    pace.start(kIntervalMs);
    if (!runUntil([&] { return applied == kWarmUp + kSamples; })) {
        std::fprintf(stderr, "bench_realtime: %d of %d commands applied\n", applied, kWarmUp + kSamples);
        return 1;
    }
    sentAt.clear();

    // The GUI thread's longest wait for its turn while the commands of a stroke are applied.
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

    // At the pace of a 120 Hz touch screen: five points every 8 ms.
    int before = applied;
    int sentCount = 0;
    QTimer touch;
    touch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&touch, &QTimer::timeout, [&] {
        for (int finger = 0; finger < kFingers && sentCount < burst; ++finger)
            stroke.at(std::size_t(sentCount++))();
        if (sentCount == burst)
            touch.stop();
    });
    lastTick = 0;
    tick.start(1);
    touch.start(8);
    if (!runUntil([&] { return applied == before + burst; })) {
        std::fprintf(stderr, "bench_realtime: %d of %d stroke commands applied\n", applied - before, burst);
        return 1;
    }
    tick.stop();
    const qint64 pacedStall = longestStall;

    // The same stroke at once.
    before = applied;
    longestStall = 0;
    const qint64 start = clock.nsecsElapsed();
    for (const auto& send : stroke)
        send();
    const qint64 sendCost = clock.nsecsElapsed() - start;
    lastTick = clock.nsecsElapsed();
    tick.start(1);
    if (!runUntil([&] { return applied == before + burst; })) {
        std::fprintf(stderr, "bench_realtime: %d of %d stroke commands applied\n", applied - before, burst);
        return 1;
    }
    const qint64 burstTime = clock.nsecsElapsed() - start;
    tick.stop();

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
        std::fprintf(stderr, "bench_realtime: the npm client did not finish\n");

    const double p50 = percentile(oneWay, 0.5);
    const double p95 = percentile(oneWay, 0.95);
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
    print("realtime_stroke_rate", burst / (double(burstTime) / 1e9), "commands/s");
    print("realtime_bare_burst_rate", bareFigures.value(QStringLiteral("burstRate")).toDouble(-1), "commands/s");
    print("realtime_send_cost", double(sendCost) / 1e3 / burst, "us/command");
    print("realtime_receive_cost", double(readCost) / 1e3 / kReads, "us/command");
    print("realtime_idle_gui_longest_stall", double(idleStall) / 1e6, "ms");
    print("realtime_stroke_gui_longest_stall", double(pacedStall) / 1e6, "ms");
    print("realtime_burst_gui_longest_stall", double(longestStall) / 1e6, "ms");
    sender.setWhiteboardCanvas(nullptr);
    receiver.setWhiteboardCanvas(nullptr);
    return 0;
}
