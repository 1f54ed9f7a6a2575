/*
 * Puts single peers, and calls with two of them, into chosen states, makes by hand the callbacks
 * that the connection would make, and compares what they report, as lines of text, with the exact
 * list expected. A typical test gets a peer from peerIn, attaches a recorder, acts, lets the peer
 * settle or waits for a line, checks the lines and the state, and detaches the recorder. The tests
 * share one media layer, started before the first and stopped after the last, and the setting for
 * H.264 hardware, which the test that changes it also sets back. Other tests use the public call
 * functions, the codec selection and the proxy and server settings directly.
 */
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
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"

#include <QTest>

#include <atomic>

using namespace kvrtc;

// The data tables below hold these enums in their columns, and Qt Test finds a column's type
// through Qt's metatypes. The macro has to stand outside every namespace and class, before the
// first use.
Q_DECLARE_METATYPE(Peer::State)
Q_DECLARE_METATYPE(IceConnectionState)

namespace {


} // namespace

// The peer's and the call's state tables, their texts, and what a peer's descriptions hold: the
// fixed payload types, and media that is always DTLS-SRTP and data always SCTP.
class TestPeerStates : public QObject
{
    Q_OBJECT

private:
    // Not reset anywhere in the class, so it lives until the test object is destroyed, after
    // cleanupTestCase has stopped the media layer.
    std::unique_ptr<OtherThreadsBesideTestLog> m_log;

private slots:
    // Qt Test runs this once before the first test; if a check fails here, the test functions are
    // not run.
    void initTestCase()
    {
        // The peers' executors log as they stop, often while the next test starts.
        m_log = std::make_unique<OtherThreadsBesideTestLog>();
        // Comes after the log object, so that it is already in place when the media layer starts.
        QVERIFY(startMediaLayer());
    }

    void cleanupTestCase()
    {
        QVERIFY(stopMediaLayer());
    }

    // Makes a row for each of the 5 x 5 = 25 pairs of states. The ten allowed ones are exactly
    // those with to > from: a peer may skip states on its way forward but never stays or goes
    // back.
    void transitions_data()
    {
        QTest::addColumn<Peer::State>("from");
        QTest::addColumn<Peer::State>("to");
        QTest::addColumn<bool>("allowed");
        const QSet<QString> allowed { "INIT>CONNECTING", "INIT>CONNECTED", "INIT>CLOSING",      "INIT>CLOSED",
                                      "CONNECTING>CONNECTED", "CONNECTING>CLOSING", "CONNECTING>CLOSED", "CONNECTED>CLOSING",
                                      "CONNECTED>CLOSED",  "CLOSING>CLOSED" };
        // Relies on the states being consecutive numbers from INIT to CLOSED. A state added after
        // CLOSED would not be covered until this bound and the set are extended.
        for (int from = Peer::INIT; from <= Peer::CLOSED; ++from) {
            for (int to = Peer::INIT; to <= Peer::CLOSED; ++to) {
                // The row's name is also the key looked up in the set, so "INIT>CLOSED" is allowed
                // and "CLOSED>INIT" is not. If a state's text changes, the set must change with
                // it.
                const QString name = QString::fromStdString(Peer::stateName(from) + ">" + Peer::stateName(to));
                // The casts are needed because Qt Test requires the streamed type to be the
                // column's type, and the loop variables are ints.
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
        // A fresh peer for each row, so that a transition made in one row cannot influence the
        // next.
        const std::shared_ptr<Peer> peer = peerIn(from);
        QCOMPARE(peer->transition(to), allowed);
        // Checks the effect apart from the return value: a refused transition must leave the state
        // as it was.
        QCOMPARE(peer->state(), allowed ? to : from);
    }

    // The column is an int and not a Peer::State so that numbers outside the enum can be tried
    // too. The rows 5 and -1, one past each end, must give the fallback text.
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

    // Each row gives the state before, the ICE state that arrives, the line reported and the state
    // after. An empty report means that nothing is reported. Only two rows move the peer:
    // Connected while CONNECTING, and Closed while CLOSING.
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
        // A Closed that arrives while the peer is not closing is reported as connectionClosed and
        // leaves the state alone, here and in the next row.
        QTest::newRow("closed while connecting")
            << Peer::CONNECTING << IceConnectionState::Closed << "connectionClosed:ERROR : Peer ICE Closed" << Peer::CONNECTING;
        QTest::newRow("closed while connected")
            << Peer::CONNECTED << IceConnectionState::Closed << "connectionClosed:ERROR : Peer ICE Closed" << Peer::CONNECTED;
        // The same ICE state as above, but after a close has begun: it is the expected end, so it
        // is reported as disconnected and completes the move to CLOSED.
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
        // Declared before the peer so that it is destroyed after it, also when a failed check
        // returns early: the peer holds a plain pointer to it.
        PeerReports reports;
        const std::shared_ptr<Peer> peer = peerIn(state);
        peer->setNotification(&reports);
        peer->onIceConnectionChange(ice);
        // Lets the work set off by the callback finish before the lines are read. Without it the
        // rows that expect no report could pass merely by looking too early.
        settle(*peer);
        // An empty report stands for an empty list; a list holding one empty string would not
        // compare equal to it.
        QCOMPARE(reports.lines(), report.isEmpty() ? QStringList() : QStringList { report });
        QCOMPARE(peer->state(), after);
        peer->setNotification(nullptr);
    }

    // Without a notification nothing is reported and ICE moves no state.
    void iceStatesNeedANotification()
    {
        // The same state and event as the row "connected while connecting", which ends in
        // CONNECTED. The missing notification is the only difference.
        const std::shared_ptr<Peer> peer = peerIn(Peer::CONNECTING);
        peer->onIceConnectionChange(IceConnectionState::Connected);
        settle(*peer);
        QCOMPARE(peer->state(), Peer::CONNECTING);
    }

    // The operation is the number of a case in the switch of refusedInTheWrongState, so the two
    // must be changed together.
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
        // This row and the next are not about a wrong state: the callback itself brings an error
        // text, which is appended to a fixed beginning and reported as connectionFailed. The peer
        // still stays in CONNECTING.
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
        // A complete browser offer, used by cases 1 and 6, so that the refusal comes from the
        // peer's state and not from a text that does not parse.
        const std::string offer = fixture("browser-offer.sdp").toStdString();
        // There is no default: a number without a case would do nothing, and the comparison with
        // one expected line would then fail.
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
            // The label given here returns at the end of the expected report, as it does for case
            // 10.
            peer->onAddStream(std::make_shared<RemoteMediaStream>("theirs"));
            break;
        case 5:
            peer->onDataChannelMessage(DataBuffer({ 1, 2, 3 }, true));
            break;
        case 6:
            // The callback takes a plain pointer, so release() gives up this side's ownership. The
            // empty string means that there was no error; case 8 is the opposite, with no
            // description but an error text.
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
        // Holds for every row, those reported as connectionFailed included: none of these
        // operations moves the peer.
        QCOMPARE(peer->state(), state);
        peer->setNotification(nullptr);
    }

    // A peer whose only track cannot be made (a screen has no capturer): no connection, still
    // CONNECTING; a second initialisation is refused; closing needs no connection to end.
    void failedInitialisationAndClose()
    {
        PeerReports reports;
        // No description is passed here, so the peer gets the one peerIn uses by default, whose
        // screen stream is named in the error below.
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT);
        peer->setNotification(&reports);
        peer->initialize();
        settle(*peer);
        QCOMPARE(reports.lines(), QStringList { "error:ERROR : Creating Capturer for the MediaStream screen, is NULL" });
        // The state has moved on although the track failed, which is why the second initialize()
        // below is refused.
        QCOMPARE(peer->state(), Peer::CONNECTING);
        QVERIFY(!peer->peerConnection());
        reports.clear();
        peer->initialize();
        // Adds no line of its own: the state is CONNECTING, so the wrong-state error that a call
        // before initialisation gets does not apply, although there is no connection.
        peer->call();
        settle(*peer);
        QCOMPARE(reports.lines(), QStringList { "error:ERROR : Peer is already initialized" });
        reports.clear();
        // Called twice in a row on purpose: only the first may end the peer, and the second must
        // report an error and not a further disconnected.
        peer->close();
        peer->close();
        settle(*peer);
        // The order counts as well as the texts. The parentheses around the list keep its comma
        // from being read as a separator of the macro's arguments.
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
        // The connection has to exist before the close, otherwise this would repeat the case
        // without a connection that failedInitialisationAndClose covers.
        QVERIFY(reports.waitFor("initialized"));
        QVERIFY(peer->peerConnection());
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        // The whole list is compared, so an extra connectionClosed or a second disconnected would
        // fail the test.
        QCOMPARE(reports.lines(), (QStringList { "initialized", "disconnected" }));
        QCOMPARE(peer->state(), Peer::CLOSED);
        // The connection can still be asked for its state after the close. Its Closed arrived
        // while the peer was CLOSING, the case that the ICE table reports as disconnected.
        QCOMPARE(peer->peerConnection()->ice_connection_state(), IceConnectionState::Closed);
        peer->setNotification(nullptr);
    }

    // Each row gives the complete video line of the offer and one attribute line that ties a
    // payload type to its codec: 100 to VP8 without H.264, or the parameters of 107 with it.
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
        // Set before the peer is made, so that the offer is built with it from the start.
        setH264HardwareSupported(h264);
        PeerReports reports;
        RecordingSignaling signaling;
        const PeerEntry entry { 0, describe({ { TrackCamera, "camera" }, { TrackAudio, "audio" } }) };
        const std::shared_ptr<Peer> peer = peerIn(Peer::INIT, entry.description);
        // This peer is not managed by a Call, so the constraints that belong to its entry are
        // applied by hand, before initialize().
        Call::setConstraints(*peer, entry);
        peer->setNotification(&reports);
        peer->setSignaling(&signaling);
        peer->initialize();
        // Follows initialize() without waiting for initialized: a call asked for this early must
        // still lead to an offer.
        peer->call();
        QVERIFY(PeerProcess::waitUntil([&] { return !signaling.lines().isEmpty(); }, 15000));
        // Set back before the offer is examined, because a failed check returns from the function
        // and would leave the setting on for later tests.
        setH264HardwareSupported(false);
        const QString offer = signaling.lines().first();
        QVERIFY(offer.startsWith("offer:"));
        // The line end is part of the search, so the list of formats must stop there: "100 101"
        // followed by a further payload type would not match.
        QVERIFY2(offer.contains(videoLine + "\r\n"), qPrintable(offer));
        QVERIFY(offer.contains(videoFormats));
        // Works both ways: without hardware support the name may not appear anywhere in the offer,
        // not even in an attribute line.
        QCOMPARE(offer.contains("H264"), h264);
        // Audio has port 0 here and video 9; in mediaIsAlwaysEncrypted, where there is no video,
        // audio has the 9.
        QVERIFY(offer.contains("m=audio 0 UDP/TLS/RTP/SAVPF 111\r\n"));
        QVERIFY(offer.contains("a=msid:conferenceMedia camera"));
        QVERIFY2(offer.contains("a=msid:conferenceMedia audio"), qPrintable(offer));
        peer->setSignaling(nullptr);
        peer->close();
        // The notification must stay attached until this line has come, since the wait depends on
        // it. Only then may the recorders go out of scope.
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
        // Waits for the channel before calling, so that the offer is made with the data section
        // that is checked below.
        QVERIFY(reports.waitFor("dataChannelAdded:files"));
        peer->call();
        QVERIFY(PeerProcess::waitUntil([&] { return !signaling.lines().isEmpty(); }, 15000));
        const QString offer = signaling.lines().first();
        QVERIFY2(offer.contains("m=audio 9 UDP/TLS/RTP/SAVPF 111"), qPrintable(offer));
        QVERIFY(offer.contains("m=application 0 UDP/DTLS/SCTP webrtc-datachannel"));
        QVERIFY(offer.contains("a=fingerprint:sha-256 "));
        // "UDP/TLS/RTP/SAVPF" does not contain this text, so the search finds only profiles
        // without encryption, RTP/AVPF among them.
        QVERIFY(!offer.contains("RTP/AVP"));
        peer->setSignaling(nullptr);
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        peer->setNotification(nullptr);
    }

    // The expected texts name the kind of the section, its index and, where the profile is the
    // reason, that profile. The SDES row shows that RTP/SAVPF alone is not enough: it is refused
    // because the keys would not come from DTLS. A text that does not parse is reported in the
    // same way.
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
        // The offer is given only once the peer is ready, so that the failure reported afterwards
        // belongs to the description.
        QVERIFY(reports.waitFor("initialized"));
        peer->setRemoteSessionDescription("offer", fixture(file).toStdString());
        QVERIFY(reports.waitFor(report.toStdString()));
        // The order matters: the refusal is awaited first, then the rest of the peer's work, so
        // that an answer sent late would still be seen by the next check.
        settle(*peer);
        QVERIFY(signaling.lines().isEmpty());
        peer->setSignaling(nullptr);
        peer->close();
        QVERIFY(reports.waitFor("disconnected"));
        peer->setNotification(nullptr);
    }

    // The texts are "payload type:name". The numbers are the browser's, so VP8 is 96 here although
    // this side offers it as 100, and H.264 comes last although this side would list it first.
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
        // In this offer section 0 is audio and section 1 is video; the indexes used below depend
        // on it.
        QCOMPARE(offer->kind(1), std::string("video"));
        QStringList taken;
        for (const NegotiatedCodec& codec : supportedCodecs(offer->media(1), codecList(h264)))
            taken.append(QString::number(codec.payloadType) + ":" + codec.codec.name);
        QCOMPARE(taken.join(' '), video);
        const std::vector<NegotiatedCodec> audio = supportedCodecs(offer->media(0), codecList(h264));
        // Of all the audio codecs offered, one is left. Its payload type is again the offer's,
        // which is the same 111 that this side uses.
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
        // Declared before the call, which keeps a pointer to it, so that it is destroyed last.
        CallReports reports;
        Call call(41);
        call.setNotification(&reports);
        // Screens cannot be captured, so neither peer gets a connection or reports initialized or
        // connected by itself. The reports made by hand below are then the only ones that count.
        CallDescription description { { 0, kScreenOnly }, { 1, kScreenOnly } };
        call.addPeers(&description, IceServers());
        QVERIFY(reports.waitFor("error:ERROR : Creating Capturer for the MediaStream screen, is NULL"));
        // The wait above ends with the first such error, and the other peer may still be about to
        // report its own. Both must have settled before clear(), or that error would turn up in
        // the list below.
        settle(*call.peer(0));
        settle(*call.peer(1));
        reports.clear();

        // One of two peers is not enough, so nothing is passed on yet; the report for peer 1
        // completes the count and gives "initialized:41".
        call.initialized(0);
        QCOMPARE(reports.lines(), QStringList());
        call.initialized(1);
        call.initialized(7);
        call.connected(0);
        call.connected(1);
        // A repeated report of the same peer: the list below holds "connected:41" only once.
        call.connected(1);
        call.warning(0, "WARNING : Peer ICE Disconnected : Trying another one");
        call.connectionClosed(0, "ERROR : Peer ICE Closed");
        call.connectionFailed(0, "ERROR : Peer IceConnectionFailed");
        // From here on peer 7 does not exist, and each request or report for it gives one error
        // that names it.
        call.addIce(7, 0, "0", "candidate:x");
        call.setRemoteSessionDescription(7, "offer", "v=0");
        call.trackAdded(7, "camera");
        call.audioTrackAdded(7, "audio");
        call.dataChannelAdded(7, "files");
        // The counterpart for a peer that does exist: no error, and no line in the list.
        call.trackAdded(0, "camera");
        // The lines are in the order of the calls above. Those that add none are the first
        // connected, the repeated one, the warning and the track of peer 0.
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
        // One line for the whole call, although both of its peers have ended.
        QCOMPARE(reports.lines(), QStringList { "disconnected:41" });
    }

    // Call ids: n, then n + 1; a refused creation takes none. Every notification names its call;
    // once a call has reported disconnected, what still comes for it is dropped.
    void notificationsNameTheirCall()
    {
        RecordingNotification events;
        LoopbackSignaling signaling;
        // A call needs both a notification and a signaling: leaving out either one gives -1.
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
        // Ending one call must not end the other, although both share the same notification and
        // signaling objects.
        QCOMPARE(events.count(second, "disconnected"), 0);

        ApiManager::instance()->error(first, "a late error");
        ApiManager::instance()->error(second, "an error of a live call");
        // Notifications are delivered later, so the count of zero below means something only once
        // those already queued have been handed over.
        ApiManager::instance()->waitForNotifications();
        QCOMPARE(int(events.messages(first, "error").size()), 0);
        QCOMPARE(events.messages(second, "error"), std::vector<std::string> { "an error of a live call" });
        // An unknown call: nothing, and nothing is reported.
        hangUp(second + 100);
        // The second call has to end before the function returns, because it uses the local
        // notification and signaling objects.
        hangUp(second);
        QVERIFY(events.waitFor(second, "disconnected"));
        // Goes through everything recorded, so an event for the unknown id used above would be
        // caught here.
        for (const RecordingNotification::Event& event : events.events())
            QVERIFY(event.callId == first || event.callId == second);
    }

    // The left number is the setting's type, the right one the type handed to the connection.
    // System and PAC proxies (3 and 4) are treated like HTTP, and numbers beyond the known ones
    // give Unknown instead of failing.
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
        // Added in the order TURN, STUN, TURN, so that the expected list shows both rules: STUN
        // moves to the front, and the two TURN servers keep their order.
        servers.addTurnUrl("turn:turn.test:443?transport=udp");
        servers.addStunUrl("stun:stun.test:443");
        servers.addTurnUrl("turns:turn.test:443?transport=tcp");
        QVERIFY(!servers.isEmpty());
        QCOMPARE(servers.urls(),
                 (std::vector<std::string> { "stun:stun.test:443", "turn:turn.test:443?transport=udp", "turns:turn.test:443?transport=tcp" }));
        // A password without any server already counts as content, so isEmpty() does not mean that
        // there are no URLs.
        IceServers credentialsOnly;
        credentialsOnly.setPassword("p");
        QVERIFY(!credentialsOnly.isEmpty());
    }
};

// The include after it is needed because the class with Q_OBJECT is defined in a source file: its
// generated code has to be compiled where the class is visible.
TESSARY_TEST_MAIN(TestPeerStates, QCoreApplication)
#include "tst_peerstates.moc"
