// Calls between two calls of this process over the media layer, beside headless Chromium calling
// Chromium in the same run, on loopback. Figures ("name value unit"):
//   calls.ours.offer_to_connected / calls.chromium.offer_to_connected (median and max, ms): from
//     the offer's start to ICE connected at the offering side;
//   calls.ours.offer_to_first_frame / calls.chromium.offer_to_first_frame (median and max, ms):
//     to the offering side's first decoded picture of the other side;
//   calls.ours.latency (median, p95, ms): capture to display of time-stamped test camera frames;
//   calls.ours.received_fps: pictures shown a second at each end;
//   calls.ours.cpu_per_call (% of one core) and calls.ours.rss_* (MiB) over the long call.
//
//   bench_calls [--runs N] [--browser-runs N] [--minutes M] [--no-browser]
// The long call lasts 0.5 minutes unless --minutes says otherwise (10 for the memory figure's aim).

#include "../tests/webrtc-sdk/BrowserPeer.h"
#include "../tests/webrtc-sdk/CallHarness.h"
#include "bench/BenchSupport.h"

#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videosink.h"

#include "tests/common/PeakMemory.h"
#include "tests/common/PulseAudioServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <sys/resource.h>

#include <chrono>
#include <map>

using namespace kvrtc;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// When each call first reported connected.
class TimedNotification : public RecordingNotification
{
public:
    void connected(const int& callId) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_connected.count(callId))
                m_connected[callId] = Clock::now();
        }
        RecordingNotification::connected(callId);
    }
    Clock::time_point connectedAt(int callId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connected.at(callId);
    }

private:
    std::mutex m_mutex;
    std::map<int, Clock::time_point> m_connected;
};

// The other side's pictures: when the first came, how many, and each one's age (from the time
// stamp its capture drew into it).
class StampedSink : public VideoSinkInterface
{
public:
    void OnFrame(const I420Frame& frame) override
    {
        const auto now = Clock::now();
        const int64_t stamp = testCameraTimeStamp(frame.y, frame.strideY, frame.width, frame.height);
        const int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_count++)
            m_first = now;
        // A stamp the compression damaged is far off: left out.
        if (stamp > 0 && nowUs >= stamp && nowUs - stamp < 5000000 && m_measuring)
            m_latencies.append(double(nowUs - stamp) / 1000.0);
    }
    bool hasFrame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count > 0;
    }
    Clock::time_point first()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_first;
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    void measure(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_measuring = on;
    }
    QVector<double> latencies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencies;
    }

private:
    std::mutex m_mutex;
    int m_count = 0;
    bool m_measuring = false;
    Clock::time_point m_first;
    QVector<double> m_latencies;
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void printSpread(const char* name, const QVector<double>& values)
{
    if (values.isEmpty()) {
        std::fprintf(stderr, "%s: no run completed\n", name);
        return;
    }
    BenchSupport::print((QByteArray(name) + ".median").constData(), BenchSupport::percentile(values, 0.5), "ms");
    BenchSupport::print((QByteArray(name) + ".max").constData(), *std::max_element(values.begin(), values.end()), "ms");
}

struct OurCall
{
    TimedNotification events;
    LoopbackSignaling signalingA, signalingB;
    StampedSink atA, atB;
    int a = -1, b = -1;

    bool start()
    {
        a = createCall(&signalingA, &events, IceServers(), ProxyConfig());
        b = createCall(&signalingB, &events, IceServers(), ProxyConfig());
        signalingA.connectTo(b);
        signalingB.connectTo(a);
        ApiManager::instance()->setRemoteVideoSink(a, &atA);
        ApiManager::instance()->setRemoteVideoSink(b, &atB);
        return events.waitFor(a, "initialized") && events.waitFor(b, "initialized");
    }
    void end()
    {
        hangUp(a);
        hangUp(b);
        events.waitFor(a, "disconnected");
        events.waitFor(b, "disconnected");
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "runs", "set-ups of our calls", "n", "5" },
                        { "browser-runs", "set-ups of Chromium calling Chromium", "n", "3" },
                        { "minutes", "length of the long call", "minutes", "0.5" },
                        { "no-browser", "leaves Chromium out" } });
    parser.process(application);
    const int runs = std::max(1, parser.value("runs").toInt());
    const int browserRuns = parser.isSet("no-browser") || Browser::program().isEmpty() ? 0 : std::max(1, parser.value("browser-runs").toInt());
    const double minutes = std::max(0.1, parser.value("minutes").toDouble());

    PulseAudioServer pulse;
    if (!pulse.start()) {
        std::fprintf(stderr, "bench_calls: %s\n", qPrintable(pulse.errorText()));
        return 1;
    }
    pulse.pactl({ "load-module", "module-null-sink", "sink_name=tessary_tone" });
    pulse.pactl({ "set-default-source", "tessary_tone.monitor" });
    setTestCameraTimeStamps(true);
    if (!startMediaLayer()) {
        std::fprintf(stderr, "bench_calls: the media layer did not start\n");
        return 1;
    }
    TonePlayer tone("tessary_tone", 440);

    // Set-up of our calls: each run a new pair; the first of the process also makes the DTLS
    // certificate.
    QVector<double> ourConnected, ourFirstFrame;
    for (int run = 0; run < runs; ++run) {
        OurCall call;
        if (!call.start())
            continue;
        const Clock::time_point offer = Clock::now();
        doCall(call.a);
        if (call.events.waitFor(call.a, "connected", 20000)
            && BenchSupport::runUntil([&] { return call.atA.hasFrame(); }, 20000)) {
            ourConnected.append(msSince(offer, call.events.connectedAt(call.a)));
            ourFirstFrame.append(msSince(offer, call.atA.first()));
        }
        call.end();
    }

    // Chromium calling Chromium, two browsers through the relay.
    QVector<double> chromiumConnected, chromiumFirstFrame;
    CallPageRelay relay;
    if (browserRuns && relay.start()) {
        for (int run = 0; run < browserRuns; ++run) {
            const QString offerer = QStringLiteral("offerer-%1").arg(run), answerer = QStringLiteral("answerer-%1").arg(run);
            Browser first, second;
            if (!first.start(relay.pageUrl("offer", offerer, answerer)) || !second.start(relay.pageUrl("answer", answerer, offerer)))
                break;
            if (!BenchSupport::runUntil([&] { return !relay.last(offerer, "ready").isEmpty() && !relay.last(answerer, "ready").isEmpty(); },
                                        60000))
                continue;
            relay.send(offerer, { { "type", "start" } });
            if (relay.waitForStats(offerer, [](const QJsonObject& s) { return s.value("firstFrameMs").toDouble() >= 0 && s.value("iceConnectedMs").toDouble() >= 0; },
                                   30000)) {
                const QJsonObject stats = relay.last(offerer, "stats");
                chromiumConnected.append(stats.value("iceConnectedMs").toDouble());
                chromiumFirstFrame.append(stats.value("firstFrameMs").toDouble());
            }
        }
    }

    printSpread("calls.ours.offer_to_connected", ourConnected);
    printSpread("calls.ours.offer_to_first_frame", ourFirstFrame);
    printSpread("calls.chromium.offer_to_connected", chromiumConnected);
    printSpread("calls.chromium.offer_to_first_frame", chromiumFirstFrame);

    // The long call: latency, frame rate, processor and memory.
    OurCall call;
    if (!call.start())
        return 1;
    doCall(call.a);
    if (!call.events.waitFor(call.a, "connected", 20000) || !BenchSupport::runUntil([&] { return call.atB.count() > 24; }, 20000)) {
        std::fprintf(stderr, "bench_calls: the long call did not connect\n");
        return 1;
    }
    call.atB.measure(true);
    PeakMemory peak;
    const double rssStart = PeakMemory::statusKib("VmRSS:") / 1024.0;
    const double cpuStart = cpuSeconds();
    const int framesA = call.atA.count(), framesB = call.atB.count();
    const Clock::time_point start = Clock::now();
    const int durationMs = int(minutes * 60000);
    BenchSupport::runUntil([&] { return msSince(start, Clock::now()) >= durationMs; }, durationMs + 1000);
    const double seconds = msSince(start, Clock::now()) / 1000.0;
    const double cpu = cpuSeconds() - cpuStart;
    const double rssEnd = PeakMemory::statusKib("VmRSS:") / 1024.0;
    const QVector<double> latencies = call.atB.latencies();
    BenchSupport::print("calls.ours.latency.median", BenchSupport::percentile(latencies, 0.5), "ms");
    BenchSupport::print("calls.ours.latency.p95", BenchSupport::percentile(latencies, 0.95), "ms");
    BenchSupport::print("calls.ours.latency.samples", latencies.size(), "frames");
    BenchSupport::print("calls.ours.received_fps.a", (call.atA.count() - framesA) / seconds, "fps");
    BenchSupport::print("calls.ours.received_fps.b", (call.atB.count() - framesB) / seconds, "fps");
    // Both ends of the call run here: one call's share is half.
    BenchSupport::print("calls.ours.cpu_per_call", 100.0 * cpu / seconds / 2.0, "%core");
    BenchSupport::print("calls.ours.rss_start", rssStart, "MiB");
    BenchSupport::print("calls.ours.rss_end", rssEnd, "MiB");
    BenchSupport::print("calls.ours.rss_peak_growth", peak.isReset() ? peak.growthMib() : -1, "MiB");
    BenchSupport::print("calls.ours.long_call", seconds, "s");
    call.end();
    shutdown();
    return 0;
}
