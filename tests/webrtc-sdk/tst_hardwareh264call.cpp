#include "CallHarness.h"
#include "FrameCounter.h"

#include "hwcodec/codecs/h264/h264.h"
#include "hwcodec/codecs/h264/linux/h264_decoder_impl.h"
#include "hwcodec/codecs/h264/linux/h264_encoder_impl.h"
#include "tests/hwcodec/HwCodecTestSupport.h"
#include "tests/hwcodec/fakemfx/FakeMfx.h"
#include "webrtc-sdk/src/call.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/hwdecode/H264Elements.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/peerconnection.h"
#include "webrtc-sdk/src/testcamera.h"

#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QTest>

#include <algorithm>

using namespace kvrtc;

// Two calls of one process on loopback, with our Media SDK dispatcher in place of the system's
// and devices whose surfaces are memory: with a runtime the probe accepts, the calls agree on
// H.264 and every camera frame goes through the hardware encoder and decoder; with one it
// refuses, H.264 is not offered at all.
class TestHardwareH264Call : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    std::shared_ptr<hwtest::FakeDevice::State> m_devices = std::make_shared<hwtest::FakeDevice::State>();

    std::shared_ptr<PeerConnection> connectionOf(int callId)
    {
        std::shared_ptr<Peer> peer;
        ApiManager::instance()->inspectCall(callId, [&](Call* call) { peer = call ? call->peer(0) : nullptr; });
        return peer ? peer->peerConnection() : nullptr;
    }

    struct CallPair
    {
        RecordingNotification events;
        LoopbackSignaling signalingA;
        LoopbackSignaling signalingB;
        FrameCounter framesAtA;
        FrameCounter framesAtB;
        int callA = -1;
        int callB = -1;
        bool ended = false;
    };

    bool connect(CallPair& pair)
    {
        pair.callA = createCall(&pair.signalingA, &pair.events, IceServers(), ProxyConfig());
        pair.callB = createCall(&pair.signalingB, &pair.events, IceServers(), ProxyConfig());
        pair.signalingA.connectTo(pair.callB);
        pair.signalingB.connectTo(pair.callA);
        ApiManager::instance()->setRemoteVideoSink(pair.callA, &pair.framesAtA);
        ApiManager::instance()->setRemoteVideoSink(pair.callB, &pair.framesAtB);
        if (!pair.events.waitFor(pair.callA, "initialized") || !pair.events.waitFor(pair.callB, "initialized"))
            return false;
        doCall(pair.callA);
        return pair.events.waitFor(pair.callA, "connected") && pair.events.waitFor(pair.callB, "connected");
    }

    void end(CallPair& pair)
    {
        if (pair.ended || pair.callA < 0)
            return;
        pair.ended = true;
        ApiManager::instance()->setRemoteVideoSink(pair.callA, nullptr);
        ApiManager::instance()->setRemoteVideoSink(pair.callB, nullptr);
        hangUp(pair.callA);
        pair.events.waitFor(pair.callA, "disconnected");
        hangUp(pair.callB);
        pair.events.waitFor(pair.callB, "disconnected");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        fakemfx::reset();
        // The decoder's stream is the test camera's size.
        fakemfx::script().width = 640;
        fakemfx::script().height = 480;
        fakemfx::script().cropWidth = 640;
        fakemfx::script().cropHeight = 480;
        // A whole one, for 640 x 480 in the baseline profile, so that the parser reads the size.
        fakemfx::script().sequenceParameterSet = { 0x67, 0x42, 0xc0, 0x1e, 0xd9, 0x00, 0xa0, 0x3d, 0xb0, 0x16, 0xa0, 0xc0, 0xc0, 0xd4,
                                                   0xa0, 0x00, 0x00, 0x03, 0x00, 0x20, 0x00, 0x00, 0x07, 0x91, 0xe2, 0xc5, 0xc9 };
        HardwareCodecMakers makers = defaultHardwareCodecMakers();
        const hwcodec::DeviceFactory devices = hwtest::FakeDevice::factory(m_devices);
        makers.encoder = [devices] { return std::unique_ptr<media::VideoEncoder>(new H264EncoderImpl(devices)); };
        // The decoder factory's own decoder stays: FFmpeg finds no device on this machine, so the
        // Media SDK's decoder takes over, as on a hub whose FFmpeg lacks VA-API.
        makers.fallbackDecoder = [devices] { return std::unique_ptr<media::VideoDecoder>(new H264DecoderImpl(devices)); };
        setHardwareCodecMakers(makers);
        QVERIFY(startMediaLayer(isH264HardwareSupported()));
    }

    void cleanupTestCase()
    {
        QVERIFY(stopMediaLayer());
        setHardwareCodecMakers(defaultHardwareCodecMakers());
    }

    // A runtime of API 1.35: H.264 leads the offer under 107, both sides send it, and the frames
    // each side shows went through the encoder and the decoder of the other.
    void h264CallThroughTheHardwareCodec()
    {
        QVERIFY(isH264HardwareSupported());
        setH264HardwareSupported(isH264HardwareSupported());
        CallPair pair;
        const std::shared_ptr<void> ending(nullptr, [&](void*) { end(pair); });
        QVERIFY2(connect(pair), pair.events.describe().c_str());
        const std::string offer = pair.signalingA.descriptions().at(0).second;
        QVERIFY2(offer.find("m=video 9 UDP/TLS/RTP/SAVPF 107 100 101\r\n") != std::string::npos, offer.c_str());
        QVERIFY(offer.find("a=rtpmap:107 H264/90000") != std::string::npos);
        QVERIFY(offer.find("a=fmtp:107 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f") != std::string::npos);
        QVERIFY2(pair.framesAtB.waitForFrames(12, 15000), pair.events.describe().c_str());
        QVERIFY2(pair.framesAtA.waitForFrames(12, 15000), pair.events.describe().c_str());
        QCOMPARE(connectionOf(pair.callA)->sendingCodec(TrackCamera), std::string("H264"));
        QCOMPARE(connectionOf(pair.callB)->sendingCodec(TrackCamera), std::string("H264"));
        const FrameCounter::Arrival last = pair.framesAtB.frames().back();
        QCOMPARE(QSize(last.width, last.height), QSize(640, 480));
        const size_t shown = pair.framesAtA.count() + pair.framesAtB.count();
        end(pair);

        // Every frame shown was encoded, the first of each side as a key frame, and decoded.
        const fakemfx::Record& record = fakemfx::record();
        QVERIFY2(record.encodeInits >= 2, qPrintable(QString::number(record.encodeInits)));
        QVERIFY2(record.requestedFrameTypes.size() >= shown, qPrintable(QString::number(record.requestedFrameTypes.size())));
        QVERIFY(record.decodeInits >= 2);
        QVERIFY2(record.decodedFrames.size() >= shown, qPrintable(QString::number(record.decodedFrames.size())));
        QVERIFY(pair.events.messages(pair.callA, "error").empty());
        QVERIFY(pair.events.messages(pair.callB, "error").empty());
    }

    // A call whose first encoded picture is lost on its way (here it is replaced by a slice that
    // needs the lost key frame): the receiving side decodes nothing of what follows, and asks
    // for a key frame, which the sender encodes; from then on both sides show pictures.
    void lostKeyFrameIsAskedForAgain()
    {
        QVERIFY(isH264HardwareSupported());
        size_t typesBefore = 0;
        {
            const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
            typesBefore = fakemfx::record().requestedFrameTypes.size();
            fakemfx::script().nextAccessUnit = { 0, 0, 0, 1, 0x41 };
            fakemfx::script().nextAccessUnit.insert(fakemfx::script().nextAccessUnit.end(), 100, 0xAB);
        }
        CallPair pair;
        const std::shared_ptr<void> ending(nullptr, [&](void*) { end(pair); });
        QVERIFY2(connect(pair), pair.events.describe().c_str());
        QVERIFY2(pair.framesAtB.waitForFrames(12, 15000), pair.events.describe().c_str());
        QVERIFY2(pair.framesAtA.waitForFrames(12, 15000), pair.events.describe().c_str());
        end(pair);
        const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
        QVERIFY(fakemfx::script().nextAccessUnit.empty());
        const std::vector<mfxU16>& types = fakemfx::record().requestedFrameTypes;
        QVERIFY2(std::any_of(types.begin() + typesBefore, types.end(), [](mfxU16 type) { return (type & MFX_FRAMETYPE_IDR) != 0; }),
                 "no key frame was asked of an encoder");
    }

    // A runtime of API 1.6: the probe says no, the offer holds no H.264 and VP8 is sent; the
    // hardware encoder is not touched.
    void refusedRuntimeKeepsVP8()
    {
        fakemfx::reset();
        fakemfx::script().version = { { 6, 1 } };
        QVERIFY(!isH264HardwareSupported());
        setH264HardwareSupported(isH264HardwareSupported());
        CallPair pair;
        const std::shared_ptr<void> ending(nullptr, [&](void*) { end(pair); });
        QVERIFY2(connect(pair), pair.events.describe().c_str());
        const std::string offer = pair.signalingA.descriptions().at(0).second;
        QVERIFY2(offer.find("m=video 9 UDP/TLS/RTP/SAVPF 100 101\r\n") != std::string::npos, offer.c_str());
        QVERIFY(offer.find("H264") == std::string::npos);
        QVERIFY2(pair.framesAtB.waitForFrames(6, 15000), pair.events.describe().c_str());
        QCOMPARE(connectionOf(pair.callA)->sendingCodec(TrackCamera), std::string("VP8"));
        end(pair);
        QCOMPARE(fakemfx::record().encodeInits, 0);
        QVERIFY(fakemfx::record().requestedFrameTypes.empty());
        QVERIFY(fakemfx::record().decodedFrames.empty());
    }
};

TESSARY_TEST_MAIN(TestHardwareH264Call, QCoreApplication)
#include "tst_hardwareh264call.moc"
