/*
 * Sets up one call per data row between this process and a page in Chromium, then checks pictures
 * and sound each way. Messages from the page reach the relay's listener, which hands them to the
 * row's PageSignaling, while the call sends through that same object. What arrives here is judged
 * by a FrameCounter and a SoundMeter, what arrives there by the statistics the page reports. The
 * sound server and the tone's sink must exist before the media layer starts, and the waits must
 * keep the event loop running because the signalling depends on it.
 */
#include "BrowserPeer.h"
#include "CallHarness.h"
#include "FrameCounter.h"

#include "webrtc-sdk/src/call.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/peerconnection.h"
#include "webrtc-sdk/src/testcamera.h"

#include "tests/common/PulseAudioServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kvrtc;

// A call of this process and headless Chromium (fake camera and microphone) on loopback, through
// the relay and call page of tests/peers/webrtcpage, in both directions: this side's offer and
// the page's. VP8 and Opus are what both sides send; each decodes the other's pictures and hears
// the other's sound (here a 440 Hz tone into the microphone; Chromium's fake microphone beeps).
class TestBrowserCall : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    std::unique_ptr<TonePlayer> m_tone;
    CallPageRelay m_relay;
    // Declared after m_relay, whose address it holds, so it is destroyed first. Each row makes its
    // own.
    std::unique_ptr<PageSignaling> m_signaling;

    // Copies the shared pointer out of the callback, so the peer stays alive once inspectCall has
    // returned. An unknown call or a missing peer gives null.
    std::shared_ptr<PeerConnection> connectionOf(int callId)
    {
        std::shared_ptr<Peer> peer;
        ApiManager::instance()->inspectCall(callId, [&](Call* call) { peer = call ? call->peer(0) : nullptr; });
        return peer ? peer->peerConnection() : nullptr;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (Browser::program().isEmpty())
            QSKIP("Chromium is not installed (scripts/setup installs it)");
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        // pactl prints the new module's index on success, so empty output means that the sink was
        // not made.
        QVERIFY(!m_pulse.pactl({ "load-module", "module-null-sink", "sink_name=tessary_tone" }).isEmpty());
        // A sink's monitor carries whatever is played into it. As the default source it turns the
        // tone into this side's microphone, and it is set before the media layer starts.
        m_pulse.pactl({ "set-default-source", "tessary_tone.monitor" });
        QVERIFY(startMediaLayer());
        m_tone = std::make_unique<TonePlayer>("tessary_tone", 440);
        QVERIFY(m_relay.start());
        // Set once for all rows: the listener looks at m_signaling for each message, so a row can
        // replace it, and messages between rows are dropped.
        m_relay.setListener([this](const QJsonObject& message) {
            if (m_signaling && !message.contains(QLatin1String("from")))
                m_signaling->receive(message);
        });
    }

    void cleanupTestCase()
    {
        // The tone plays into the server, so it stops while that is still running.
        m_tone.reset();
        QVERIFY(stopMediaLayer());
    }

    void call_data()
    {
        QTest::addColumn<bool>("weOffer");
        QTest::newRow("our offer, its answer") << true;
        QTest::newRow("its offer, our answer") << false;
    }

    void call()
    {
        QFETCH(bool, weOffer);
        // The page is named after its own role, "page-answers" when this side offers. The
        // different names keep last() from returning the first row's "ready" or statistics in the
        // second.
        const QString page = QStringLiteral("page-%1").arg(weOffer ? "answers" : "offers");
        m_signaling = std::make_unique<PageSignaling>(&m_relay, page);
        RecordingNotification events;
        FrameCounter frames;
        Browser browser;
        QVERIFY(browser.start(m_relay.pageUrl(weOffer ? "answer" : "offer", page, "test")));
        // Neither side may offer before the page is ready; the long limit allows for the browser's
        // start.
        QVERIFY2(PeerProcess::waitUntil([&] { return !m_relay.last(page, "ready").isEmpty(); }, 60000),
                 "the page did not start");

        const int callId = createCall(m_signaling.get(), &events, IceServers(), ProxyConfig());
        // The id exists only once createCall has returned, though createCall already needs the
        // signalling object.
        m_signaling->setCall(callId);
        ApiManager::instance()->setRemoteVideoSink(callId, &frames);
        QVERIFY(events.waitFor(callId, "initialized"));
        if (weOffer)
            doCall(callId);
        else
            m_relay.send(page, { { "type", "start" } });
        // The event loop runs while waiting: the signalling goes through it.
        QVERIFY2(PeerProcess::waitUntil([&] { return events.count(callId, "connected") > 0; }, 30000), events.describe().c_str());
        // Confirms who offered: exactly one offer from this side in the first row, none in the
        // second.
        QCOMPARE(m_signaling->offers(), weOffer ? 1 : 0);

        // Chromium's fake camera (20 frames a second) decoded here, ours decoded there.
        QVERIFY2(frames.waitForFrames(40, 20000), qPrintable(QString::number(frames.count())));
        QVERIFY2(m_relay.waitForStats(page, [](const QJsonObject& s) { return s.value("framesDecoded").toInt() >= 30; }, 20000),
                 qPrintable(QJsonDocument(m_relay.last(page, "stats")).toJson(QJsonDocument::Compact)));
        const QJsonObject stats = m_relay.last(page, "stats");
        // The page names them as its build does ("audio/opus" or "audio/OPUS").
        QCOMPARE(stats.value("videoCodec").toString().toLower(), QStringLiteral("video/vp8"));
        QCOMPARE(stats.value("audioCodec").toString().toLower(), QStringLiteral("audio/opus"));
        QCOMPARE(connectionOf(callId)->sendingCodec(TrackCamera), std::string("VP8"));
        QCOMPARE(connectionOf(callId)->sendingCodec(TrackAudio), std::string("OPUS"));
        // Twenty frames span 19 gaps, so 19 gaps in 0.95 s give 20 a second. At least 40 frames
        // have come by now, so a zero cannot mean too few frames. The limit of 12 leaves room for
        // a busy machine.
        const double rate = frames.arrivalRate(20);
        qInfo() << "received" << frames.count() << "frames from the page," << rate << "a second; the page decoded"
                << stats.value("framesDecoded").toInt() << "at" << stats.value("framesPerSecond").toDouble();
        QVERIFY2(rate > 12, qPrintable(QString::number(rate)));

        // Our tone is heard there; its beeps here.
        QVERIFY2(m_relay.waitForStats(page, [](const QJsonObject& s) { return s.value("audioLevel").toDouble() > 0.05; }, 15000),
                 qPrintable(QJsonDocument(m_relay.last(page, "stats")).toJson(QJsonDocument::Compact)));
        // Listens to the loudspeaker's monitor, that is, to what this process plays.
        SoundMeter meter("tessary_speaker_a.monitor");
        QVERIFY(meter.isRunning());
        double loudest = 0;
        QVERIFY(PeerProcess::waitUntil(
            [&] {
                // The beeps leave pauses, so a single half-second measurement may fall into
                // silence; the loudest one so far is kept.
                loudest = std::max(loudest, meter.measure(500).rms);
                return loudest > 100;
            },
            15000));
        // Checked before hanging up, so it covers the call while it was running.
        QVERIFY2(events.messages(callId, "error").empty(), events.describe().c_str());

        hangUp(callId);
        // The sink and the notification are locals of this function, so the call has to report its
        // end before they go out of scope.
        QVERIFY(PeerProcess::waitUntil([&] { return events.count(callId, "disconnected") > 0; }, 15000));
        m_signaling.reset();
    }
};

// The test shows no window of its own, so an application object without a GUI is enough; it still
// provides the event loop.
QTEST_GUILESS_MAIN(TestBrowserCall)
#include "tst_browsercall.moc"
