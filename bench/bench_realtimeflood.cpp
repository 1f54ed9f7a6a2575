// A real-time server that floods a hub: the room server (tests/peers/socketio) sends one hub's
// SocketIOClient 1,000,000 "realtime-command" events (pen points as the codec writes them, about
// 131 bytes a message) as fast as the client reads them, twice: while the GUI thread runs its
// event loop, then while it is busy for the flood's whole length (a long frame, a board loading).
// For each:
//   the GUI thread's longest stall while it is free, until it has taken the last event it is given
//   (beside the longest stall of an idle second, the machine's own share)
//   the growth of the process's peak resident memory (VmHWM) over the flood
//   the events handed to the GUI thread, those dropped, and whether their order was kept
//   the flood's length, from its start until the client has read its last event
// "--events N" floods with N events instead.
#include "bench/SocketIOBenchSupport.h"
#include "canvas/realtime/SocketIOClient.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <future>

using namespace BenchSupport;

namespace {

constexpr int kDefaultEvents = 1000000;

// The number a pen point carries as its "seq"; -1 for anything else.
int sequenceOf(const QString& command)
{
    const int at = command.indexOf(QLatin1String("\"seq\":"));
    if (at < 0)
        return -1;
    const int end = command.indexOf(QLatin1Char(','), at);
    bool ok = false;
    const int seq = command.midRef(at + 6, end - at - 6).toInt(&ok);
    return ok ? seq : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication app(argc, argv);
    int events = kDefaultEvents;
    const QStringList arguments = app.arguments();
    const int option = arguments.indexOf(QStringLiteral("--events"));
    if (option > 0 && option + 1 < arguments.size())
        events = qMax(1, arguments.at(option + 1).toInt());

    SocketIOStandIn server;
    if (!startRoomServer(server, "bench_realtimeflood"))
        return 1;
    SocketIOClient hub(hubSettings(server));
    if (!joinRoom(server, { &hub }, "bench_realtimeflood"))
        return 1;

    QElapsedTimer clock;
    clock.start();
    StallMeter stalls(clock);
    const qint64 idleStall = stalls.idle();
    print("realtime_flood_events", events, "events");
    print("realtime_flood_idle_gui_longest_stall", double(idleStall) / 1e6, "ms");

    const QString room = kWorkspace + QLatin1Char('/') + kBoard;
    const QString point = QStringLiteral(
        "{\"action\":1,\"seq\":%N%,\"type\":1,\"uuid\":\"{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a60}\",\"x\":1234.5625,\"y\":-87.25}");
    const auto ready = [](const auto& future) { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };

    // Twice: the GUI thread running its event loop all along, then busy for as long as the flood
    // comes (a long frame, a board loading).
    for (const bool busy : { false, true }) {
        const char* const scenario = busy ? "busy" : "running";
        int received = 0;
        int lastSeq = -1;
        bool ordered = true;
        bool endSeen = false;
        const QMetaObject::Connection counting =
            QObject::connect(&hub, &SocketIOClient::realTimeEventReceived, [&](const QString& command) {
                const int seq = sequenceOf(command);
                if (seq < 0) {
                    endSeen = true;
                    return;
                }
                ++received;
                if (seq <= lastSeq)
                    ordered = false;
                lastSeq = seq;
            });

        const qint64 memoryBefore = PeakMemory::peakResidentBytes();
        const qint64 start = clock.nsecsElapsed();
        if (busy) {
            if (!server.flood(QStringLiteral("realtime-command"), { point }, events, room).isObject()) {
                std::fprintf(stderr, "bench_realtimeflood: the flood did not end\n");
                return 1;
            }
            stalls.start(clock.nsecsElapsed());
        } else {
            // The control port is asked on another thread: this one's stalls are what is measured.
            stalls.start(start);
            std::future<QJsonValue> flood = std::async(std::launch::async, [&] {
                return server.flood(QStringLiteral("realtime-command"), { point }, events, room);
            });
            if (!runUntil([&] { return ready(flood); }, 900000) || !flood.get().isObject()) {
                std::fprintf(stderr, "bench_realtimeflood: the flood did not end\n");
                return 1;
            }
        }
        const qint64 floodTime = clock.nsecsElapsed() - start;
        // Every event has been read by the client's network thread; an end mark behind them says
        // when the GUI thread has taken what it was given (sent again while it finds no room).
        const QJsonArray endMark { QStringLiteral("{\"end\":true}") };
        std::future<void> mark;
        const qint64 deadline = clock.nsecsElapsed() + 600000000000LL;
        while (!endSeen && clock.nsecsElapsed() < deadline) {
            if (!mark.valid() || ready(mark))
                mark = std::async(std::launch::async, [&] { server.push(QStringLiteral("realtime-command"), endMark, room); });
            runUntil([&] { return endSeen; }, 200);
        }
        if (!endSeen) {
            std::fprintf(stderr, "bench_realtimeflood: the end mark never arrived\n");
            return 1;
        }
        const qint64 stall = stalls.stop();
        const qint64 memoryAfter = PeakMemory::peakResidentBytes();
        QObject::disconnect(counting);

        const auto name = [scenario](const char* figure) {
            return QByteArray("realtime_flood_") + scenario + '_' + figure;
        };
        print(name("delivered").constData(), received, "events");
        print(name("dropped").constData(), events - received, "events");
        print(name("order_kept").constData(), ordered ? 1 : 0, "bool");
        print(name("time").constData(), double(floodTime) / 1e9, "s");
        print(name("gui_longest_stall").constData(), double(stall) / 1e6, "ms");
        print(name("peak_memory_growth").constData(), double(memoryAfter - memoryBefore) / (1024.0 * 1024.0), "MiB");
    }
    return 0;
}
