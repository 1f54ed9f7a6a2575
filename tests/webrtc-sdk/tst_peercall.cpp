#include "CallHarness.h"
#include "FrameCounter.h"

#include "webrtc-sdk/src/call.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/peerconnection.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videosource.h"

#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QTest>

using namespace kvrtc;

// Two calls of one process call each other through the layer's entry points, on loopback: the
// test cameras send colour bars (the first) and a moving ball (the second), and the microphone is
// a 440 Hz tone played into a null sink of the test's own PulseAudio server (its monitor is the
// default source); the default loudspeaker's monitor is what the far end plays.
class TestPeerCall : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    RecordingNotification m_events;
    LoopbackSignaling m_signalingA;
    LoopbackSignaling m_signalingB;
    FrameCounter m_framesAtA;
    FrameCounter m_framesAtB;
    std::unique_ptr<TonePlayer> m_tone;
    int m_callA = -1;
    int m_callB = -1;
    bool m_connected = false;

    std::shared_ptr<PeerConnection> connectionOf(int callId)
    {
        std::shared_ptr<Peer> peer;
        ApiManager::instance()->inspectCall(callId, [&](Call* call) { peer = call ? call->peer(0) : nullptr; });
        return peer ? peer->peerConnection() : nullptr;
    }

    static int meanLuma(const FrameCounter& counter, size_t last)
    {
        const std::vector<FrameCounter::Arrival> frames = counter.frames();
        if (frames.size() < last)
            return -1;
        int sum = 0;
        for (size_t i = frames.size() - last; i < frames.size(); ++i)
            sum += frames[i].meanLuma;
        return sum / int(last);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        QVERIFY(!m_pulse.pactl({ "load-module", "module-null-sink", "sink_name=tessary_tone" }).isEmpty());
        m_pulse.pactl({ "set-default-source", "tessary_tone.monitor" });
        QCOMPARE(m_pulse.pactl({ "get-default-source" }).trimmed(), QByteArray("tessary_tone.monitor"));
        QVERIFY(startMediaLayer());
        m_tone = std::make_unique<TonePlayer>("tessary_tone", 440);
        QVERIFY(m_tone->isRunning());
    }

    void cleanupTestCase()
    {
        m_tone.reset();
        QVERIFY(stopMediaLayer());
    }

    // A calls B: the offer, the automatic answer and the candidates go through the signalling;
    // both calls report initialized and connected, and each side decodes the other's camera
    // at its 12 frames a second.
    void twoPeersConnect()
    {
        m_callA = createCall(&m_signalingA, &m_events, IceServers(), ProxyConfig());
        m_callB = createCall(&m_signalingB, &m_events, IceServers(), ProxyConfig());
        QCOMPARE(m_callB, m_callA + 1);
        m_signalingA.connectTo(m_callB);
        m_signalingB.connectTo(m_callA);
        ApiManager::instance()->setRemoteVideoSink(m_callA, &m_framesAtA);
        ApiManager::instance()->setRemoteVideoSink(m_callB, &m_framesAtB);
        QVERIFY2(m_events.waitFor(m_callA, "initialized"), m_events.describe().c_str());
        QVERIFY2(m_events.waitFor(m_callB, "initialized"), m_events.describe().c_str());
        doCall(m_callA);
        QVERIFY2(m_events.waitFor(m_callA, "connected"), m_events.describe().c_str());
        QVERIFY2(m_events.waitFor(m_callB, "connected"), m_events.describe().c_str());
        m_connected = true;

        // One offer and one answer, every candidate with the mid of its media section.
        QCOMPARE(int(m_signalingA.descriptions().size()), 1);
        QCOMPARE(m_signalingA.descriptions()[0].first, std::string("offer"));
        QCOMPARE(int(m_signalingB.descriptions().size()), 1);
        QCOMPARE(m_signalingB.descriptions()[0].first, std::string("answer"));
        QVERIFY(!m_signalingA.candidates().empty());
        for (const std::string& mid : m_signalingA.mids())
            QVERIFY2(!mid.empty(), "a candidate without its mid");
        for (const std::string& candidate : m_signalingA.candidates())
            QVERIFY2(candidate.find(" 127.0.0.1 ") != std::string::npos, candidate.c_str());

        // Three seconds of each camera; the rate over the last two, by the frames' own times.
        QVERIFY2(m_framesAtB.waitForFrames(36, 15000), m_events.describe().c_str());
        QVERIFY2(m_framesAtA.waitForFrames(36, 15000), m_events.describe().c_str());
        for (FrameCounter* counter : { &m_framesAtA, &m_framesAtB }) {
            const FrameCounter::Arrival last = counter->frames().back();
            QCOMPARE(QSize(last.width, last.height), QSize(640, 480));
            const double rate = counter->rate(24);
            qInfo() << "received" << counter->count() << "frames," << rate << "a second by their times," << counter->arrivalRate(24)
                    << "by their arrival";
            QVERIFY2(rate > 10.5 && rate < 13.5, qPrintable(QString::number(rate)));
        }
        QCOMPARE(connectionOf(m_callA)->sendingCodec(TrackCamera), std::string("VP8"));
        QCOMPARE(connectionOf(m_callA)->sendingCodec(TrackAudio), std::string("OPUS"));
        QVERIFY(m_events.messages(m_callA, "error").empty());
        QVERIFY(m_events.messages(m_callB, "error").empty());
    }

    // The far end plays the 440 Hz tone of this end's microphone; with both microphones off it
    // plays silence.
    void soundArrivesAndStopsWithTheMicrophone()
    {
        if (!m_connected)
            QSKIP("the call did not connect");
        SoundMeter meter("tessary_speaker_a.monitor");
        QVERIFY(meter.isRunning());
        // B's microphone off: what plays is A's, as B receives it.
        enableMic(m_callB, false, false);
        SoundMeter::Measure tone;
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                tone = meter.measure(500);
                return tone.rms > 500 && std::abs(tone.frequency - 440) < 10;
            },
            10000));
        enableMic(m_callA, false, false);
        SoundMeter::Measure silence;
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                silence = meter.measure(500);
                return silence.rms < 50;
            },
            10000));
        qInfo() << "tone: rms" << tone.rms << "frequency" << tone.frequency << "; silence: rms" << silence.rms;
        enableMic(m_callA, true, false);
        enableMic(m_callB, true, false);
    }

    // A's camera off: B receives no frames until it is on again.
    void cameraOffStopsTheRemoteFrames()
    {
        if (!m_connected)
            QSKIP("the call did not connect");
        enableCamera(m_callA, false, false);
        QVERIFY(m_framesAtB.waitUntilQuiet(800));
        const size_t stopped = m_framesAtB.count();
        QVERIFY(!m_framesAtB.waitForFrames(1, 2000));
        QCOMPARE(m_framesAtB.count(), stopped);
        // A still receives B's camera.
        QVERIFY(m_framesAtA.waitForFrames(12));
        enableCamera(m_callA, true, false);
        QVERIFY(m_framesAtB.waitForFrames(12));
    }

    // A switches to the second camera: B's picture turns from colour bars to a ball on black,
    // and no new offer is made.
    void cameraSwitchWithoutRenegotiation()
    {
        if (!m_connected)
            QSKIP("the call did not connect");
        QVERIFY(m_framesAtB.waitForFrames(6));
        const int bars = meanLuma(m_framesAtB, 6);
        const std::vector<VideoDevice> cameras = getVideoDevices();
        QCOMPARE(int(cameras.size()), 2);
        setCurrentVideoDevice(cameras[1]);
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                m_framesAtB.waitForFrames(6, 1000);
                return meanLuma(m_framesAtB, 6) < bars / 2;
            },
            10000));
        qInfo() << "mean luma: colour bars" << bars << "ball" << meanLuma(m_framesAtB, 6);
        QCOMPARE(int(m_signalingA.descriptions().size()), 1);
        QCOMPARE(int(m_signalingB.descriptions().size()), 1);
        setCurrentVideoDevice(cameras[0]);
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                m_framesAtB.waitForFrames(6, 1000);
                return meanLuma(m_framesAtB, 6) > bars * 3 / 4;
            },
            10000));
    }

    // The offer again, once connected: refused with the error of a remote description in the
    // wrong state, and no second answer.
    void secondOfferAfterConnectedIsRefused()
    {
        if (!m_connected)
            QSKIP("the call did not connect");
        const std::string offer = m_signalingA.descriptions()[0].second;
        setRemoteSessionDescription(m_callB, 0, "offer", offer);
        QVERIFY(m_events.waitFor(m_callB, "error"));
        const std::vector<std::string> errors = m_events.messages(m_callB, "error");
        QCOMPARE(errors.back(), std::string("ERROR : Peer wrong state CONNECTED to set a SDP Remote"));
        QCOMPARE(int(m_signalingB.descriptions().size()), 1);
        QVERIFY(m_framesAtB.waitForFrames(6));
    }

    // Hanging up ends each call with its disconnected; its peers and their pipelines go.
    void hangUpEndsTheCalls()
    {
        if (!m_connected)
            QSKIP("the call did not connect");
        hangUp(m_callA);
        QVERIFY(m_events.waitFor(m_callA, "disconnected"));
        hangUp(m_callB);
        QVERIFY(m_events.waitFor(m_callB, "disconnected"));
        QVERIFY(Peer::waitUntilAllReleased(10000));
        QCOMPARE(m_events.count(m_callA, "closed") + m_events.count(m_callA, "failed"), 0);
    }
};

TESSARY_TEST_MAIN(TestPeerCall, QCoreApplication)
#include "tst_peercall.moc"
