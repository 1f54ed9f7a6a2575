#include "CallHarness.h"
#include "PeerTestSupport.h"

#include "webrtc-sdk/src/apimanager.h"
#include "webrtc-sdk/src/call.h"
#include "webrtc-sdk/src/callnotification.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/peernotification.h"
#include "webrtc-sdk/src/sessiondescription.h"
#include "webrtc-sdk/src/testcamera.h"

#include "tests/common/OutputCapture.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace kvrtc;

namespace {

// Stops the thread that makes it once that many more peers exist than when it was made: a
// signal holds the thread wherever it is until the reports have grown since the hold was made,
// or for a second. What other threads do meanwhile then shows, as if that thread had been slow
// there.
class HoldAfterPeersMade
{
public:
    HoldAfterPeersMade(int peers, const Reports& reports)
        : m_thread(pid_t(syscall(SYS_gettid)))
    {
        s_reports = &reports;
        s_before = reports.added();
        s_heldMs = 0;
        struct sigaction action {};
        action.sa_handler = &HoldAfterPeersMade::_hold;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(kSignal, &action, &m_previous);
        const int target = Peer::liveCount() + peers;
        m_watcher = std::thread([this, target] {
            // Ahead of the other threads where the system allows it: it has a few milliseconds.
            const sched_param first { sched_get_priority_min(SCHED_FIFO) };
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &first);
            while (!m_done.load()) {
                if (Peer::liveCount() >= target) {
                    syscall(SYS_tgkill, getpid(), m_thread, kSignal);
                    m_signalled = true;
                    return;
                }
            }
        });
    }
    ~HoldAfterPeersMade()
    {
        m_done = true;
        m_watcher.join();
        sigaction(kSignal, &m_previous, nullptr);
    }
    // Whether the thread was stopped, and for how long.
    bool wasHeld() const { return m_signalled && s_heldMs.load() > 0; }
    int heldMs() const { return s_heldMs.load(); }

private:
    static void _hold(int)
    {
        const timespec step { 0, 1000000 };
        int waited = 0;
        while (s_reports.load()->added() == s_before.load() && waited < 1000) {
            nanosleep(&step, nullptr);
            ++waited;
        }
        s_heldMs = waited + 1;
    }

    static inline const int kSignal = SIGRTMIN + 3;
    static inline std::atomic<const Reports*> s_reports { nullptr };
    static inline std::atomic<int> s_before { 0 };
    static inline std::atomic<int> s_heldMs { 0 };
    const pid_t m_thread;
    struct sigaction m_previous {};
    std::thread m_watcher;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_signalled { false };
};

// The browser's offer with these media sections, in order: the first audio and the first video
// section are the browser's own, an application section is the data channel's, all three in one
// bundle; every other section is a short one of its kind with the VP8 format, outside the bundle
// with a transport of its own (the most a section can cost). Each has a mid of its own. padding
// adds an attribute of that many bytes to the session.
std::string offerWith(const QStringList& kinds, int padding = 0)
{
    const QString browser = fixture("browser-offer.sdp");
    const int audioAt = browser.indexOf("m=audio");
    const int videoAt = browser.indexOf("m=video");
    QString session = browser.left(audioAt);
    const QString audio = browser.mid(audioAt, videoAt - audioAt);
    const QString video = browser.mid(videoAt);
    // "c=", ICE credentials, fingerprint and set-up of a section.
    const QString transport = audio.section("a=mid:", 0, 0).section('\n', 1);
    // The ICE user fragment and password, which every section of a bundle repeats.
    const QString credentials = transport.section('\n', 2, 3) + "\n" + transport.section('\n', 5, 5) + "\n";
    QStringList bundled;
    QString sections;
    bool audioGiven = false;
    bool videoGiven = false;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString mid = QString::number(i);
        QString section;
        if (kinds[i] == "application") {
            section = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\n" + transport + "a=mid:" + mid + "\na=sctp-port:5000\n";
            bundled.append(mid);
        } else if ((kinds[i] == "audio" && !audioGiven) || (kinds[i] == "video" && !videoGiven)) {
            section = kinds[i] == "audio" ? audio : video;
            (kinds[i] == "audio" ? audioGiven : videoGiven) = true;
            section.replace(QRegularExpression("a=mid:\\d+"), "a=mid:" + mid);
            bundled.append(mid);
        } else {
            section = "m=" + kinds[i] + " 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\n" + credentials + "a=setup:actpass\na=mid:" + mid
                      + "\na=sendrecv\na=rtcp-mux\na=rtpmap:96 VP8/90000\n";
        }
        sections += section;
    }
    session.replace(QRegularExpression("a=group:BUNDLE[^\n]*"), "a=group:BUNDLE " + bundled.join(' '));
    if (padding > 0)
        session += "a=x-padding:" + QString(padding, 'x') + "\n";
    return (session + sections).toStdString();
}

// The threads of the process now.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

// What a peer takes from the other side and from its call: descriptions beyond what a call between
// two hubs uses are refused, the other side's candidates are bounded, and a call's peers are each
// in it once, before any of them starts.
class TestPeerLimits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OtherThreadsBesideTestLog> m_log;

private slots:
    void initTestCase()
    {
        // The peers' executors log as they stop, often while the next test starts.
        m_log = std::make_unique<OtherThreadsBesideTestLog>();
        QVERIFY(startMediaLayer());
    }

    void cleanupTestCase()
    {
        QVERIFY(stopMediaLayer());
    }

    void hostileDescriptionsAreRefused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("refusal");
        const auto many = [](int count) { return QStringList(QVector<QString>(count, "video").toList()); };
        const QString sections = "the description has %1 media sections (%2 audio, %3 video, %4 data); a call has at most one audio, "
                                 "one video and one data section";
        const QString bytes = "the description has %1 bytes; a call takes at most 65536";
        QTest::newRow("2,000 sections offered") << "offer" << many(2000) << 0 << bytes;
        QTest::newRow("200 sections offered, within 64 KiB") << "offer" << many(200) << 0 << sections.arg(200).arg(0).arg(200).arg(0);
        QTest::newRow("200 sections answered") << "answer" << many(200) << 0 << sections.arg(200).arg(0).arg(200).arg(0);
        QTest::newRow("two audio sections") << "offer" << QStringList { "audio", "audio", "video" } << 0 << sections.arg(3).arg(2).arg(1).arg(0);
        QTest::newRow("two data sections") << "offer" << QStringList { "audio", "video", "application", "application" } << 0
                                           << sections.arg(4).arg(1).arg(1).arg(2);
        QTest::newRow("a section of another kind") << "offer" << QStringList { "audio", "video", "text" } << 0
                                                   << "the section 2 is of the kind \"text\", which a call does not use";
        QTest::newRow("past 64 KiB") << "offer" << QStringList { "audio", "video" } << 70000 << bytes;
        QTest::newRow("a call's own: audio, video and data") << "offer" << QStringList { "audio", "video", "application" } << 0 << QString();
    }

    // A description of the other side beyond what a call between two hubs uses (one audio, one
    // video, one data section, and a few kilobytes) fails the call with the reason, before
    // webrtcbin sees it: every section would cost a transceiver, a transport and their threads.
    // The call then ends as any failed call does. One of a call's own size is taken and answered.
    void hostileDescriptionsAreRefused()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, kinds);
        QFETCH(int, padding);
        QFETCH(QString, refusal);
        const std::string description = offerWith(kinds, padding);
        if (refusal.contains("%1"))
            refusal = refusal.arg(description.size());
        QVERIFY(description.size() <= 65536 || refusal.contains("bytes"));
        RecordingNotification events;
        LoopbackSignaling signaling;
        const int threadsBefore = threadCount();
        const int call = createCall(&signaling, &events, IceServers(), ProxyConfig());
        QVERIFY(events.waitFor(call, "initialized"));
        if (type == "answer") {
            doCall(call);
            QVERIFY(PeerProcess::waitUntil([&] { return !signaling.descriptions().empty(); }, 15000));
        }
        // Ended however the test ends, waiting for it: a call left running would outlive the layer.
        struct Ending
        {
            RecordingNotification& events;
            int call;
            ~Ending()
            {
                hangUp(call);
                events.waitFor(call, "disconnected", 60000);
            }
        } ending { events, call };

        const PeakMemory memory;
        QElapsedTimer clock;
        clock.start();
        int threadsPeak = threadCount();
        const auto sampled = [&](const std::function<bool()>& done) {
            return [&threadsPeak, done] {
                threadsPeak = std::max(threadsPeak, threadCount());
                return done();
            };
        };
        setRemoteSessionDescription(call, 0, type.toStdString(), description);
        const auto answered = [&] { return int(signaling.descriptions().size()) > (type == "answer" ? 1 : 0); };
        PeerProcess::waitUntil(sampled([&] { return events.count(call, "failed") > 0 || answered(); }), 30000);
        const qint64 settled = clock.elapsed();
        const bool failed = events.count(call, "failed") > 0;
        // A failed call is hung up by the layer itself; one that took the description by the test.
        if (!failed)
            hangUp(call);
        const bool ended = PeerProcess::waitUntil(sampled([&] { return events.count(call, "disconnected") > 0; }), 60000);
        const qint64 endedAfter = clock.elapsed() - settled;
        qInfo("%s of %d sections, %zu bytes: %s after %lld ms; threads %d -> %d at most, peak +%.1f MiB; %s %lld ms after %s",
              qPrintable(type), int(kinds.size()), description.size(), failed ? "failed" : answered() ? "answered" : "neither", settled,
              threadsBefore, threadsPeak, memory.growthMib(), ended ? "ended" : "not ended", endedAfter,
              failed ? "the failure" : "the hang-up");
        if (refusal.isEmpty()) {
            QVERIFY2(answered(), events.describe().c_str());
            QCOMPARE(events.count(call, "failed"), 0);
            QVERIFY(ended);
            return;
        }
        QVERIFY2(failed, events.describe().c_str());
        QCOMPARE(QString::fromStdString(events.messages(call, "failed").front()),
                 "PeerConnection 0 : ERROR : Peer error creating the SessionDescription: refused, " + refusal);
        QVERIFY2(!answered(), "the call answered what it refused");
        QVERIFY2(threadsPeak - threadsBefore < 100, qPrintable(QString::number(threadsPeak - threadsBefore)));
        QVERIFY2(memory.growthMib() < 64, qPrintable(QString::number(memory.growthMib())));
        QVERIFY(ended);
        QVERIFY2(endedAfter < 5000, qPrintable(QString::number(endedAfter)));
    }

    // The other side's candidates are taken up to what a call needs; the rest are dropped with
    // one warning, and the call goes on. A line too long for a candidate is refused with a
    // warning of its own and counts for nothing.
    void remoteCandidatesAreBounded()
    {
        RecordingNotification events;
        LoopbackSignaling signaling;
        const int call = createCall(&signaling, &events, IceServers(), ProxyConfig());
        QVERIFY(events.waitFor(call, "initialized"));
        std::shared_ptr<Peer> peer;
        ApiManager::instance()->inspectCall(call, [&](Call* found) { peer = found ? found->peer(0) : nullptr; });
        QVERIFY(peer);
        auto log = std::make_unique<MessageCapture>(QtWarningMsg, MessageCapture::PassOn::No);
        const PeakMemory memory;
        QElapsedTimer clock;
        clock.start();
        // Lines longer than any candidate are refused one by one, and take none of the places.
        constexpr int kOversized = 300;
        for (int i = 0; i < kOversized; ++i)
            addIceCandidate(call, 0, 0, "0", "candidate:" + std::string(Call::kMaxCandidateBytes, '1') + " 1 UDP 1 127.0.0.1 9 typ host");
        constexpr int kSent = 100000;
        for (int i = 0; i < kSent; ++i) {
            const std::string candidate = "candidate:" + std::to_string(i) + " 1 UDP 2015363327 127.0." + std::to_string(1 + i / 60000) + "."
                                          + std::to_string(1 + (i / 250) % 250) + " " + std::to_string(1024 + i % 60000) + " typ host";
            addIceCandidate(call, 0, 0, "0", candidate);
        }
        // Everything sent has reached the call and its peer.
        ApiManager::instance()->inspectCall(call, [](Call*) {});
        settle(*peer);
        const qint64 handled = clock.elapsed();
        const QStringList warnings = log->messages();
        log.reset();
        qInfo("%d candidates handled in %lld ms, peak +%.1f MiB", kSent, handled, memory.growthMib());
        const QString warning = "WARNING : Peer takes at most 256 ICE candidates of the other side; the rest are dropped";
        QCOMPARE(warnings.filter(warning).size(), 1);
        QCOMPARE(warnings.filter(QRegularExpression("an ICE candidate of \\d+ bytes is refused; a call takes at most 1024")).size(),
                 kOversized);
        QCOMPARE(events.count(call, "failed") + events.count(call, "error"), 0);
        peer.reset();
        hangUp(call);
        QVERIFY(events.waitFor(call, "disconnected"));
    }
    // Every peer of a call is in it before any of them starts: a peer's set-up runs on its own
    // thread and reports as soon as it is done, so the call must know all of its peers by then.
    // The thread that adds them is held inside addPeers once it has made the second peer (whose
    // description takes a few milliseconds to read, so that the hold lands before that peer is
    // in the call) until the call reports something, or for a second: a call whose first peer
    // had started reports initialized then, with one peer of two in it, and again later.
    void peersAreInTheCallBeforeAnyStarts()
    {
        const PeerDescription slowToRead = describe(std::vector<TrackDescription>(1000000));
        // The hold needs its watcher to see the second peer while addPeers reads its description;
        // on a busy machine it may miss that, and the round is made again.
        for (int round = 0; round < 5; ++round) {
            QVERIFY(Peer::waitUntilAllReleased(10000));
            CallReports reports;
            auto call = std::make_unique<Call>(77);
            call->setNotification(&reports);
            const CallDescription description { { 0, describe({}) }, { 1, slowToRead } };
            bool held = false;
            {
                const HoldAfterPeersMade hold(2, reports);
                call->addPeers(&description, IceServers());
                held = hold.wasHeld();
                qInfo("round %d: %s inside addPeers %d ms; the call reported %d times meanwhile", round, held ? "held" : "not held",
                      hold.heldMs(), reports.added());
            }
            QVERIFY(reports.waitFor("initialized:77"));
            settle(*call->peer(0));
            settle(*call->peer(1));
            const QStringList lines = reports.lines();
            for (int peer : { 0, 1 }) {
                call->peer(peer)->setNotification(nullptr);
                call->peer(peer)->close();
                settle(*call->peer(peer));
            }
            if (!held)
                continue;
            QCOMPARE(lines, QStringList { "initialized:77" });
            return;
        }
        QFAIL("the thread adding the peers was never held where it had to be");
    }

    void peersAreAddedOnce_data()
    {
        QTest::addColumn<QVector<int>>("firstAdd");
        QTest::addColumn<bool>("closedBetween");
        QTest::addColumn<QVector<int>>("secondAdd");
        QTest::addColumn<int>("peers");
        QTest::newRow("one id twice in a description") << QVector<int> { 0, 0 } << false << QVector<int>() << 1;
        QTest::newRow("a known id added again") << QVector<int> { 0 } << false << QVector<int> { 0 } << 1;
        QTest::newRow("a new id beside a known one") << QVector<int> { 0 } << false << QVector<int> { 0, 1 } << 2;
        QTest::newRow("peers added once the call closes") << QVector<int> { 0 } << true << QVector<int> { 1 } << 1;
        QTest::newRow("peers added to a call closed empty") << QVector<int>() << true << QVector<int> { 0 } << 0;
    }

    // A call holds one peer per id: a peer id added again is refused before a peer is made for
    // it, and a call that is closing takes no peer at all (it would start and outlive the call).
    void peersAreAddedOnce()
    {
        QFETCH(QVector<int>, firstAdd);
        QFETCH(bool, closedBetween);
        QFETCH(QVector<int>, secondAdd);
        QFETCH(int, peers);
        QVERIFY(Peer::waitUntilAllReleased(10000));
        const auto entries = [](const QVector<int>& ids) {
            CallDescription description;
            for (int id : ids)
                description.push_back({ id, describe({}) });
            return description;
        };
        CallReports reports;
        auto call = std::make_unique<Call>(78);
        call->setNotification(&reports);
        const CallDescription first = entries(firstAdd);
        const CallDescription second = entries(secondAdd);
        call->addPeers(&first, IceServers());
        if (closedBetween)
            call->close();
        call->addPeers(&second, IceServers());
        QCOMPARE(Peer::liveCount(), peers);
        for (int id : { 0, 1 }) {
            if (const std::shared_ptr<Peer> peer = call->peer(id))
                settle(*peer);
        }
        if (peers > 0 && !closedBetween)
            QVERIFY(reports.waitFor("initialized:78"));
        call.reset();
        QVERIFY(Peer::waitUntilAllReleased(10000));
        QCOMPARE(reports.lines().filter("error").size(), 0);
    }
};

TESSARY_TEST_MAIN(TestPeerLimits, QCoreApplication)
#include "tst_peerlimits.moc"
