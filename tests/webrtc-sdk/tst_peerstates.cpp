#include "CallHarness.h"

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

#include <QtTest>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace kvrtc;

Q_DECLARE_METATYPE(Peer::State)
Q_DECLARE_METATYPE(IceConnectionState)

namespace {

// Every report of a peer (or of a call) as "kind" or "kind:text", in order.
class Reports
{
public:
    void add(const std::string& kind, const std::string& text = std::string())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(text.empty() ? kind : kind + ":" + text);
        ++m_added;
        m_changed.notify_all();
    }
    // The reports so far, without a lock (a signal handler may ask).
    int added() const { return m_added.load(); }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList result;
        for (const std::string& line : m_lines)
            result.append(QString::fromStdString(line));
        return result;
    }
    bool waitFor(const std::string& line, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::atomic<int> m_added { 0 };
};

class PeerReports : public PeerNotification, public Reports
{
public:
    void initialized(const int&) override { add("initialized"); }
    void connected(const int&) override { add("connected"); }
    void disconnected(const int&) override { add("disconnected"); }
    void connectionClosed(const int&, const std::string& message) override { add("connectionClosed", message); }
    void connectionFailed(const int&, const std::string& message) override { add("connectionFailed", message); }
    void error(const int&, const std::string& message) override { add("error", message); }
    void warning(const int&, const std::string& message) override { add("warning", message); }
    void trackAdded(const int&, const std::string& id) override { add("trackAdded", id); }
    void trackRemoved(const int&, const std::string& id) override { add("trackRemoved", id); }
    void audioTrackAdded(const int&, const std::string& id) override { add("audioTrackAdded", id); }
    void audioTrackRemoved(const int&, const std::string& id) override { add("audioTrackRemoved", id); }
    void dataChannelAdded(const int&, const std::string& label) override { add("dataChannelAdded", label); }
};

class CallReports : public CallNotification, public Reports
{
public:
    void initialized(const int& callId) override { add("initialized", std::to_string(callId)); }
    void connected(const int& callId) override { add("connected", std::to_string(callId)); }
    void disconnected(const int& callId) override { add("disconnected", std::to_string(callId)); }
    void closed(const int&, const std::string& message) override { add("closed", message); }
    void failed(const int&, const std::string& message) override { add("failed", message); }
    void error(const int&, const std::string& message) override { add("error", message); }
};

class RecordingSignaling : public SignalingInterface, public Reports
{
public:
    void sendSDP(const int&, const std::string& type, const std::string& sdp) override { add(type, sdp); }
    void sendICE(const int&, const int&, const std::string&, const std::string& candidate) override { add("candidate", candidate); }
};

PeerDescription describe(std::vector<TrackDescription> tracks, bool dataChannel = false)
{
    PeerDescription description;
    description.media.emplace_back("conferenceMedia", std::move(tracks));
    description.dataChannel = dataChannel;
    description.dataChannelLabel = "files";
    return description;
}

const PeerDescription kScreenOnly = describe({ { TrackScreen, "screen" } });
const PeerDescription kAudioOnly = describe({ { TrackAudio, "audio" } });

// A peer in the state given, reached through the transition table itself.
std::shared_ptr<Peer> peerIn(Peer::State state, const PeerDescription& description = kScreenOnly)
{
    auto peer = std::make_shared<Peer>(0, description);
    if (state != Peer::INIT)
        peer->transition(state);
    return peer;
}

// Everything the peer had queued has run.
void settle(Peer& peer)
{
    peer.peerConnection();
}

QString fixture(const QString& name)
{
    return QString::fromUtf8(readWholeFile(QFINDTESTDATA("data/" + name)));
}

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

// The peer's and the call's state tables, their texts, and what a peer's descriptions hold: the
// fixed payload types, and media that is always DTLS-SRTP and data always SCTP.
class TestPeerStates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OtherThreadsBesideTestLog> m_log;

private slots:
    void initTestCase()
    {
        // The peers' executors log as they stop, often while the next test starts.
        m_log = std::make_unique<OtherThreadsBesideTestLog>();
        setTestCamerasEnabled(true);
        setIceLocalAddresses({ "127.0.0.1" });
        initialize();
        QVERIFY(Factory::instance()->peerConnectionFactory());
    }

    void cleanupTestCase()
    {
        shutdown();
        QVERIFY(Peer::waitUntilAllReleased(10000));
    }

    void transitions_data()
    {
        QTest::addColumn<Peer::State>("from");
        QTest::addColumn<Peer::State>("to");
        QTest::addColumn<bool>("allowed");
        const QSet<QString> allowed { "INIT>CONNECTING", "INIT>CONNECTED", "INIT>CLOSING",      "INIT>CLOSED",
                                      "CONNECTING>CONNECTED", "CONNECTING>CLOSING", "CONNECTING>CLOSED", "CONNECTED>CLOSING",
                                      "CONNECTED>CLOSED",  "CLOSING>CLOSED" };
        for (int from = Peer::INIT; from <= Peer::CLOSED; ++from) {
            for (int to = Peer::INIT; to <= Peer::CLOSED; ++to) {
                const QString name = QString::fromStdString(Peer::stateName(from) + ">" + Peer::stateName(to));
                QTest::newRow(qPrintable(name)) << Peer::State(from) << Peer::State(to) << allowed.contains(name);
            }
        }
    }

    // Every pair of states, the same state included (always refused).
    void transitions()
    {
        QFETCH(Peer::State, from);
        QFETCH(Peer::State, to);
        QFETCH(bool, allowed);
        const std::shared_ptr<Peer> peer = peerIn(from);
        QCOMPARE(peer->transition(to), allowed);
        QCOMPARE(peer->state(), allowed ? to : from);
    }

    void stateNames_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "INIT";
        QTest::newRow("1") << 1 << "CONNECTING";
        QTest::newRow("2") << 2 << "CONNECTED";
        QTest::newRow("3") << 3 << "CLOSING";
        QTest::newRow("4") << 4 << "CLOSED";
        QTest::newRow("5") << 5 << "UNKONWM";
        QTest::newRow("-1") << -1 << "UNKONWM";
    }

    void stateNames()
    {
        QFETCH(int, state);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(Peer::stateName(state)), name);
    }

    void iceConnectionStates_data()
    {
        QTest::addColumn<Peer::State>("state");
        QTest::addColumn<IceConnectionState>("ice");
        QTest::addColumn<QString>("report");
        QTest::addColumn<Peer::State>("after");
        QTest::newRow("connected while connecting") << Peer::CONNECTING << IceConnectionState::Connected << "connected" << Peer::CONNECTED;
        QTest::newRow("connected again")
            << Peer::CONNECTED << IceConnectionState::Connected << "warning:WARNING : Peer ICE Connected : Peer is already connected"
            << Peer::CONNECTED;
        QTest::newRow("failed") << Peer::CONNECTED << IceConnectionState::Failed << "connectionFailed:ERROR : Peer IceConnectionFailed"
                                << Peer::CONNECTED;
        // A disconnection may pass: a warning, never an error that ends the call.
        QTest::newRow("disconnected") << Peer::CONNECTED << IceConnectionState::Disconnected
                                      << "warning:WARNING : Peer ICE Disconnected : Trying another one" << Peer::CONNECTED;
        QTest::newRow("closed while connecting")
            << Peer::CONNECTING << IceConnectionState::Closed << "connectionClosed:ERROR : Peer ICE Closed" << Peer::CONNECTING;
        QTest::newRow("closed while connected")
            << Peer::CONNECTED << IceConnectionState::Closed << "connectionClosed:ERROR : Peer ICE Closed" << Peer::CONNECTED;
        QTest::newRow("closed while closing") << Peer::CLOSING << IceConnectionState::Closed << "disconnected" << Peer::CLOSED;
        QTest::newRow("closed again") << Peer::CLOSED << IceConnectionState::Closed
                                      << "warning:WARNING : Peer ICE Closed : Peer is already disconnected" << Peer::CLOSED;
        QTest::newRow("completed") << Peer::CONNECTED << IceConnectionState::Completed << "" << Peer::CONNECTED;
        QTest::newRow("checking") << Peer::CONNECTING << IceConnectionState::Checking << "" << Peer::CONNECTING;
        QTest::newRow("new") << Peer::CONNECTING << IceConnectionState::New << "" << Peer::CONNECTING;
    }

    void iceConnectionStates()
    {
        QFETCH(Peer::State, state);
        QFETCH(IceConnectionState, ice);
        QFETCH(QString, report);
        QFETCH(Peer::State, after);
        PeerReports reports;
        const std::shared_ptr<Peer> peer = peerIn(state);
        peer->setNotification(&reports);
        peer->onIceConnectionChange(ice);
        settle(*peer);
        QCOMPARE(reports.lines(), report.isEmpty() ? QStringList() : QStringList { report });
        QCOMPARE(peer->state(), after);
        peer->setNotification(nullptr);
    }

    // Without a notification nothing is reported and ICE moves no state.
    void iceStatesNeedANotification()
    {
        const std::shared_ptr<Peer> peer = peerIn(Peer::CONNECTING);
        peer->onIceConnectionChange(IceConnectionState::Connected);
        settle(*peer);
        QCOMPARE(peer->state(), Peer::CONNECTING);
    }

    void refusedInTheWrongState_data()
    {
        QTest::addColumn<Peer::State>("state");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("report");
        QTest::newRow("call before initialisation") << Peer::INIT << 0 << "error:ERROR : Peer wrong state INIT to do a call";
        QTest::newRow("remote description once connected")
            << Peer::CONNECTED << 1 << "error:ERROR : Peer wrong state CONNECTED to set a SDP Remote";
        QTest::newRow("camera before initialisation") << Peer::INIT << 2 << "error:ERROR : Peer wrong state INIT to enable the Track camera";
        QTest::newRow("candidate while closing")
            << Peer::CLOSING << 3 << "error:ERROR : Peer wrong state CLOSING to send the added ICE Candidate to the remote Peer";
        QTest::newRow("remote stream once connected")
            << Peer::CONNECTED << 4 << "error:ERROR : Peer wrong state CONNECTED to add a remote MediaStream theirs";
        QTest::newRow("data before connected")
            << Peer::CONNECTING << 5 << "error:ERROR : Peer wrong state CONNECTING to send a Message throw the DataChannel";
        QTest::newRow("local description once connected")
            << Peer::CONNECTED << 6 << "error:ERROR : Peer wrong state CONNECTED to set the Local SDP";
        QTest::newRow("offer once connected") << Peer::CONNECTED << 7 << "error:ERROR : Peer is already connected";
        QTest::newRow("description not made")
            << Peer::CONNECTING << 8 << "connectionFailed:ERROR : Peer error creating the SessionDescription: no codec";
        QTest::newRow("description not set")
            << Peer::CONNECTING << 9 << "connectionFailed:ERROR : Peer error creating the SessionDescription: refused";
        QTest::newRow("remote stream removed once connected")
            << Peer::CONNECTED << 10 << "error:ERROR : Peer wrong state CONNECTED to remove a remote MediaStream theirs";
    }

    // Each operation in a state it does not act in: its error, nothing else.
    void refusedInTheWrongState()
    {
        QFETCH(Peer::State, state);
        QFETCH(int, operation);
        QFETCH(QString, report);
        PeerReports reports;
        const std::shared_ptr<Peer> peer = peerIn(state, describe({ { TrackCamera, "camera" }, { TrackAudio, "audio" } }));
        peer->setNotification(&reports);
        const std::string offer = fixture("browser-offer.sdp").toStdString();
        switch (operation) {
        case 0:
            peer->call();
            break;
        case 1:
            peer->setRemoteSessionDescription("offer", offer);
            break;
        case 2:
            peer->enableCamera(false, false);
            break;
        case 3:
            peer->onIceCandidate(IceCandidate { 0, "0", "candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host" });
            break;
        case 4:
            peer->onAddStream(std::make_shared<RemoteMediaStream>("theirs"));
            break;
        case 5:
            peer->onDataChannelMessage(DataBuffer({ 1, 2, 3 }, true));
            break;
        case 6:
            peer->onCreateSessionDescription(SessionDescription::create("offer", offer).release(), std::string());
            break;
        case 7:
            peer->onSignalingChange(SignalingState::HaveRemoteOffer);
            break;
        case 8:
            peer->onCreateSessionDescription(nullptr, "no codec");
            break;
        case 9:
            peer->onSetSessionDescription("refused");
            break;
        case 10:
            peer->onRemoveStream(std::make_shared<RemoteMediaStream>("theirs"));
            break;
        }
        settle(*peer);
        QCOMPARE(reports.lines(), QStringList { report });
        QCOMPARE(peer->state(), state);
        peer->setNotification(nullptr);
    }

    // A peer whose only track cannot be made (a screen has no capturer): no connection, still
    // CONNECTING; a second initialisation is refused; closing needs no connection to end.
    void failedInitialisationAndClose()
    {
        PeerReports reports;
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT);
        peer->setNotification(&reports);
        peer->initialize();
        settle(*peer);
        QCOMPARE(reports.lines(), QStringList { "error:ERROR : Creating Capturer for the MediaStream screen, is NULL" });
        QCOMPARE(peer->state(), Peer::CONNECTING);
        QVERIFY(!peer->peerConnection());
        reports.clear();
        peer->initialize();
        peer->call();
        settle(*peer);
        QCOMPARE(reports.lines(), QStringList { "error:ERROR : Peer is already initialized" });
        reports.clear();
        peer->close();
        peer->close();
        settle(*peer);
        QCOMPARE(reports.lines(), (QStringList { "disconnected", "error:ERROR : Peer is already closing" }));
        QCOMPARE(peer->state(), Peer::CLOSED);
        peer->setNotification(nullptr);
    }

    // Closing a peer with a live connection: CLOSING at once, then CLOSED and disconnected once
    // its pipeline has stopped; never connectionClosed.
    void closeWithALiveConnection()
    {
        PeerReports reports;
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT, kAudioOnly);
        peer->setNotification(&reports);
        peer->initialize();
        QVERIFY(reports.waitFor("initialized"));
        QVERIFY(peer->peerConnection());
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        QCOMPARE(reports.lines(), (QStringList { "initialized", "disconnected" }));
        QCOMPARE(peer->state(), Peer::CLOSED);
        QCOMPARE(peer->peerConnection()->ice_connection_state(), IceConnectionState::Closed);
        peer->setNotification(nullptr);
    }

    void offeredCodecs_data()
    {
        QTest::addColumn<bool>("h264");
        QTest::addColumn<QString>("videoLine");
        QTest::addColumn<QString>("videoFormats");
        QTest::newRow("H.264 not supported") << false << "m=video 9 UDP/TLS/RTP/SAVPF 100 101" << "a=rtpmap:100 VP8/90000";
        QTest::newRow("H.264 on the hardware")
            << true << "m=video 9 UDP/TLS/RTP/SAVPF 107 100 101"
            << "a=fmtp:107 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f";
    }

    // The offer lists the codec table in its order under its fixed payload types: VP8 first and
    // no H.264 while the hardware does not encode it, H.264 first when it does; Opus at 111. The
    // local tracks carry their msid.
    void offeredCodecs()
    {
        QFETCH(bool, h264);
        QFETCH(QString, videoLine);
        QFETCH(QString, videoFormats);
        setH264HardwareSupported(h264);
        PeerReports reports;
        RecordingSignaling signaling;
        const PeerEntry entry { 0, describe({ { TrackCamera, "camera" }, { TrackAudio, "audio" } }) };
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT, entry.description);
        Call::setConstraints(*peer, entry);
        peer->setNotification(&reports);
        peer->setSignaling(&signaling);
        peer->initialize();
        peer->call();
        QVERIFY(PeerProcess::waitUntil([&] { return !signaling.lines().isEmpty(); }, 15000));
        setH264HardwareSupported(false);
        const QString offer = signaling.lines().first();
        QVERIFY(offer.startsWith("offer:"));
        QVERIFY2(offer.contains(videoLine + "\r\n"), qPrintable(offer));
        QVERIFY(offer.contains(videoFormats));
        QCOMPARE(offer.contains("H264"), h264);
        QVERIFY(offer.contains("m=audio 0 UDP/TLS/RTP/SAVPF 111\r\n"));
        QVERIFY(offer.contains("a=msid:conferenceMedia camera"));
        QVERIFY2(offer.contains("a=msid:conferenceMedia audio"), qPrintable(offer));
        peer->setSignaling(nullptr);
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        peer->setNotification(nullptr);
    }

    // Even a description whose constraints ask for no DTLS and for RTP data channels (the
    // audio-only group) offers DTLS-SRTP media with a fingerprint and an SCTP data channel.
    void mediaIsAlwaysEncrypted()
    {
        PeerReports reports;
        RecordingSignaling signaling;
        const PeerEntry entry { 0, describe({ { TrackAudio, "audio" } }, true) };
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT, entry.description);
        Call::setConstraints(*peer, entry);
        peer->setNotification(&reports);
        peer->setSignaling(&signaling);
        peer->initialize();
        QVERIFY(reports.waitFor("dataChannelAdded:files"));
        peer->call();
        QVERIFY(PeerProcess::waitUntil([&] { return !signaling.lines().isEmpty(); }, 15000));
        const QString offer = signaling.lines().first();
        QVERIFY2(offer.contains("m=audio 9 UDP/TLS/RTP/SAVPF 111"), qPrintable(offer));
        QVERIFY(offer.contains("m=application 0 UDP/DTLS/SCTP webrtc-datachannel"));
        QVERIFY(offer.contains("a=fingerprint:sha-256 "));
        QVERIFY(!offer.contains("RTP/AVP"));
        peer->setSignaling(nullptr);
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        peer->setNotification(nullptr);
    }

    void unencryptedDescriptionsAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("report");
        const QString prefix = "connectionFailed:ERROR : Peer error creating the SessionDescription: ";
        QTest::newRow("plain RTP") << "hostile/plain-rtp-offer.sdp" << prefix + "refused, the audio section 0 is not encrypted (RTP/AVP)";
        QTest::newRow("SDES keys") << "hostile/sdes-offer.sdp" << prefix + "refused, the audio section 0 is not encrypted (RTP/SAVPF)";
        QTest::newRow("no fingerprint")
            << "hostile/no-fingerprint-offer.sdp" << prefix + "refused, the audio section 0 has no certificate fingerprint";
        QTest::newRow("RTP data channel")
            << "hostile/rtp-data-offer.sdp" << prefix + "refused, the application section 0 is not encrypted (RTP/SAVPF)";
        QTest::newRow("no SDP") << "hostile/not-sdp.txt" << prefix + "the description does not parse";
    }

    // A remote description that would carry media or data in the clear never reaches webrtcbin.
    void unencryptedDescriptionsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, report);
        PeerReports reports;
        RecordingSignaling signaling;
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT, kAudioOnly);
        peer->setNotification(&reports);
        peer->setSignaling(&signaling);
        peer->initialize();
        QVERIFY(reports.waitFor("initialized"));
        peer->setRemoteSessionDescription("offer", fixture(file).toStdString());
        QVERIFY(reports.waitFor(report.toStdString()));
        settle(*peer);
        QVERIFY(signaling.lines().isEmpty());
        peer->setSignaling(nullptr);
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        peer->setNotification(nullptr);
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

    void answeredCodecs_data()
    {
        QTest::addColumn<bool>("h264");
        QTest::addColumn<QString>("video");
        QTest::newRow("H.264 not supported") << false << "96:VP8 98:VP9";
        QTest::newRow("H.264 on the hardware") << true << "96:VP8 98:VP9 102:H264";
    }

    // What this side takes of a browser's offer, under the offer's payload types and in its
    // order: H.264 only when supported, in packetization mode 1 and a baseline profile.
    void answeredCodecs()
    {
        QFETCH(bool, h264);
        QFETCH(QString, video);
        const std::unique_ptr<SessionDescription> offer = SessionDescription::create("offer", fixture("browser-offer.sdp").toStdString());
        QVERIFY(offer);
        QCOMPARE(offer->kind(1), std::string("video"));
        QStringList taken;
        for (const NegotiatedCodec& codec : supportedCodecs(offer->media(1), codecList(h264)))
            taken.append(QString::number(codec.payloadType) + ":" + codec.codec.name);
        QCOMPARE(taken.join(' '), video);
        const std::vector<NegotiatedCodec> audio = supportedCodecs(offer->media(0), codecList(h264));
        QCOMPARE(int(audio.size()), 1);
        QCOMPARE(audio.front().payloadType, 111);
        std::string stream;
        std::string track;
        QVERIFY(offer->msid(1, &stream, &track));
        QCOMPARE(track, std::string("9e1c0b77-video"));
    }

    // The call's counts and texts, its peers' reports made directly: initialized and connected
    // once every peer got there, the first close passed on and a later failure an error, reports
    // of unknown peers refused, warnings kept out of the call's errors, and each disconnected
    // peer closing the next one.
    void callReports()
    {
        CallReports reports;
        Call call(41);
        call.setNotification(&reports);
        CallDescription description { { 0, kScreenOnly }, { 1, kScreenOnly } };
        call.addPeers(&description, IceServers());
        QVERIFY(reports.waitFor("error:ERROR : Creating Capturer for the MediaStream screen, is NULL"));
        settle(*call.peer(0));
        settle(*call.peer(1));
        reports.clear();

        call.initialized(0);
        QCOMPARE(reports.lines(), QStringList());
        call.initialized(1);
        call.initialized(7);
        call.connected(0);
        call.connected(1);
        call.connected(1);
        call.warning(0, "WARNING : Peer ICE Disconnected : Trying another one");
        call.connectionClosed(0, "ERROR : Peer ICE Closed");
        call.connectionFailed(0, "ERROR : Peer IceConnectionFailed");
        call.addIce(7, 0, "0", "candidate:x");
        call.setRemoteSessionDescription(7, "offer", "v=0");
        call.trackAdded(7, "camera");
        call.audioTrackAdded(7, "audio");
        call.dataChannelAdded(7, "files");
        call.trackAdded(0, "camera");
        QCOMPARE(reports.lines(),
                 (QStringList { "initialized:41",
                                "error:Call::initialized - ERROR : The PeerConnection (7) is not managed by this Session\n",
                                "connected:41",
                                "closed:PeerConnection 0 : ERROR : Peer ICE Closed",
                                "error:Call::connectionFailed(ERROR : Peer IceConnectionFailed) - ERROR : We are now treating a connection "
                                "failed\n",
                                "error:Call:::addIce - ERROR : The PeerConnection (7) no exist in the session\n",
                                "error:Call:::setRemoteSessionDescription - ERROR : The PeerConnection (7) no exist in the session\n",
                                "error:Call::trackAdded(camera) - ERROR : The PeerConnection (7) is not managed by this Session\n",
                                "error:Call::trackRemoved(audio) ERROR : The PeerConnection (7) is not managed by this Session\n",
                                "error:Call::dataChannelAdded(files) - ERROR : The PeerConnection (7) is not managed by this Session\n" }));
        reports.clear();

        // Peer 0 gone: peer 1 is detached and closed; its own disconnected ends the call.
        call.disconnected(0);
        QVERIFY(reports.waitFor("disconnected:41"));
        QCOMPARE(call.peer(1)->state(), Peer::CLOSED);
        QCOMPARE(reports.lines(), QStringList { "disconnected:41" });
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

    // Call ids: n, then n + 1; a refused creation takes none. Every notification names its call;
    // once a call has reported disconnected, what still comes for it is dropped.
    void notificationsNameTheirCall()
    {
        RecordingNotification events;
        LoopbackSignaling signaling;
        QCOMPARE(createCall(&signaling, nullptr, IceServers(), ProxyConfig()), -1);
        QCOMPARE(createCall(nullptr, &events, IceServers(), ProxyConfig()), -1);
        const int first = createCall(&signaling, &events, IceServers(), ProxyConfig());
        const int second = createCall(&signaling, &events, IceServers(), ProxyConfig());
        QVERIFY(first >= 0);
        QCOMPARE(second, first + 1);
        QVERIFY2(events.waitFor(first, "initialized"), events.describe().c_str());
        QVERIFY2(events.waitFor(second, "initialized"), events.describe().c_str());
        hangUp(first);
        QVERIFY(events.waitFor(first, "disconnected"));
        QCOMPARE(events.count(second, "disconnected"), 0);

        ApiManager::instance()->error(first, "a late error");
        ApiManager::instance()->error(second, "an error of a live call");
        ApiManager::instance()->waitForNotifications();
        QCOMPARE(int(events.messages(first, "error").size()), 0);
        QCOMPARE(events.messages(second, "error"), std::vector<std::string> { "an error of a live call" });
        // An unknown call: nothing, and nothing is reported.
        hangUp(second + 100);
        hangUp(second);
        QVERIFY(events.waitFor(second, "disconnected"));
        for (const RecordingNotification::Event& event : events.events())
            QVERIFY(event.callId == first || event.callId == second);
    }

    void proxyTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rtc");
        QTest::newRow("none") << 0 << int(ProxyInfo::None);
        QTest::newRow("HTTP") << 1 << int(ProxyInfo::Https);
        QTest::newRow("SOCKS5") << 2 << int(ProxyInfo::Socks5);
        QTest::newRow("system") << 3 << int(ProxyInfo::Https);
        QTest::newRow("PAC") << 4 << int(ProxyInfo::Https);
        QTest::newRow("unknown") << 5 << int(ProxyInfo::Unknown);
        QTest::newRow("out of range") << 9 << int(ProxyInfo::Unknown);
    }

    void proxyTypes()
    {
        QFETCH(int, type);
        QFETCH(int, rtc);
        QCOMPARE(int(ProxyConfig(type, "proxy.test", 3128, "user", "pass", "", "").rtcProxyType()), rtc);
    }

    // The servers of a call come from the caller only: STUN first, then TURN, in their order.
    void iceServers()
    {
        IceServers servers;
        QVERIFY(servers.isEmpty());
        servers.addTurnUrl("turn:turn.test:443?transport=udp");
        servers.addStunUrl("stun:stun.test:443");
        servers.addTurnUrl("turns:turn.test:443?transport=tcp");
        QVERIFY(!servers.isEmpty());
        QCOMPARE(servers.urls(),
                 (std::vector<std::string> { "stun:stun.test:443", "turn:turn.test:443?transport=udp", "turns:turn.test:443?transport=tcp" }));
        IceServers credentialsOnly;
        credentialsOnly.setPassword("p");
        QVERIFY(!credentialsOnly.isEmpty());
    }
};

TESSARY_TEST_MAIN(TestPeerStates, QCoreApplication)
#include "tst_peerstates.moc"
