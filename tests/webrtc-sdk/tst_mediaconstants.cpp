/*
 * Pins the constant tables of the media layer and follows their keys into what GStreamer gets:
 * caps, webrtcdsp properties and transceiver directions. Constraint sets come from a
 * CaptureConstraints store, from callConstraints or from single add() calls, and listText flattens
 * them so that content and order are compared together. Tests with a _data function take their
 * rows from it, and each test builds its own store or set, so none depends on another. What they
 * share is GStreamer, initialised once before the first test.
 */
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/mediaconstants.h"
#include "webrtc-sdk/src/mediadescription.h"

#include <QTest>

#include <gst/gst.h>

using namespace kvrtc;

namespace {

// Pairs are joined in list order, so a reordered set fails a comparison even with the same
// content. Keys and values must hold no spaces if the text is to be split again, as
// callConstraintsByTracks does.
QString listText(const Constraints::List& list)
{
    QStringList pairs;
    for (const auto& pair : list)
        pairs.append(QString::fromStdString(pair.first + "=" + pair.second));
    return pairs.join(QLatin1Char(' '));
}

// Wraps the tracks in a single media entry, which is enough for callConstraints to look at. An
// empty vector still gives a peer with one media, not a peer with none.
PeerDescription peerWith(std::vector<TrackDescription> tracks)
{
    PeerDescription peer;
    peer.media.emplace_back("media", std::move(tracks));
    return peer;
}

} // namespace

// The layer's constant tables, its constraint sets and descriptions, and what the keys mean to
// GStreamer.
class TestMediaConstants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void captureLimits()
    {
        QCOMPARE(QString::fromStdString(kCameraCaptureLimits[0].key + kCameraCaptureLimits[0].value), QString("maxFrameRate12"));
        CaptureConstraints store;
        // The defaults are a range, 320 x 240 up to 640 x 480, and all of it is mandatory; the
        // optional list stays empty.
        QCOMPARE(listText(store.camera()->GetMandatory()), QString("maxFrameRate=12 maxWidth=640 maxHeight=480 minWidth=320 minHeight=240"));
        QCOMPARE(listText(store.screen()->GetMandatory()), QString("maxFrameRate=15 maxWidth=1920 maxHeight=1080 minWidth=640 minHeight=480"));
        QVERIFY(store.camera()->GetOptional().empty());
        // Audio is the other way round from camera and screen: every entry is optional and the
        // mandatory list is empty.
        QCOMPARE(listText(store.audio()->GetOptional()),
                 QString("intelligibilityEnhancer=true googEchoCancellation=true googEchoCancellation2=true googAutoGainControl=true "
                         "googAutoGainControl2=true googNoiseSuppression=true googNoiseSuppression2=true googHighpassFilter=true "
                         "googAudioMirroring=false"));
        QVERIFY(store.audio()->GetMandatory().empty());
    }

    void mediaConstraintEntries()
    {
        QCOMPARE(int(kMediaConstraintEntries.size()), 28);
        int mandatory = 0;
        for (const ConstraintEntry& entry : kMediaConstraintEntries) {
            // rfind with position 0 can match at the start alone, so this is a prefix test. An
            // entry has to be mandatory exactly when its key starts with OfferToReceive.
            const bool offer = entry.key.rfind("OfferToReceive", 0) == 0;
            QCOMPARE(entry.type == Mandatory, offer);
            mandatory += entry.type == Mandatory;
        }
        QCOMPARE(mandatory, 4);
        // The leading k is part of the key itself. Keys are plain strings, so code that looks for
        // this entry has to spell it the same way; the video rows of callConstraintsByTracks
        // expect it too.
        QCOMPARE(kMediaConstraintEntries[22].key, std::string("kEnableDtlsSrtp"));
    }

    // A camera mode chosen replaces the camera set by its own rate and size; a reader that holds
    // the old set keeps it whole.
    void cameraCapabilityReplacesTheCameraSet()
    {
        CaptureConstraints store;
        // Holds the set from before the change. The store has to put a new set in its place rather
        // than edit this one, or the comparison with the old values below fails.
        const std::shared_ptr<const Constraints> before = store.camera();
        VideoCaptureCapability capability;
        capability.width = 1280;
        capability.height = 720;
        capability.maxFPS = 30;
        store.setCameraCapability(capability);
        // Minimum and maximum are both the chosen size, so the range shrinks to one mode. The
        // minimums now come before the maximums, unlike in the default set.
        QCOMPARE(listText(store.camera()->GetMandatory()), QString("maxFrameRate=30 minWidth=1280 minHeight=720 maxWidth=1280 maxHeight=720"));
        QCOMPARE(listText(before->GetMandatory()), QString("maxFrameRate=12 maxWidth=640 maxHeight=480 minWidth=320 minHeight=240"));
        QCOMPARE(listText(store.screen()->GetMandatory()), QString("maxFrameRate=15 maxWidth=1920 maxHeight=1080 minWidth=640 minHeight=480"));
    }

    void addFilesByFlagAndKeepsTheFirstValue()
    {
        Constraints constraints;
        // The value 2 is neither Mandatory nor Optional, and such an entry is dropped without
        // landing in either list.
        constraints.add(2, "googHighBitrate", "true");
        QVERIFY(constraints.GetMandatory().empty() && constraints.GetOptional().empty());
        constraints.add(mediaConstraint("DtlsSrtpKeyAgreement", "true"));
        // The key is already in the optional list with "true", so this second value is ignored.
        // The add after it goes to the mandatory list, where the key is new, and so the two lists
        // end up with different values for one key.
        constraints.add(mediaConstraint("DtlsSrtpKeyAgreement", "false"));
        constraints.add(Mandatory, "DtlsSrtpKeyAgreement", "false");
        QCOMPARE(listText(constraints.GetOptional()), QString("DtlsSrtpKeyAgreement=true"));
        QCOMPARE(listText(constraints.GetMandatory()), QString("DtlsSrtpKeyAgreement=false"));
    }

    void callConstraintsByTracks_data()
    {
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<QString>("expected");
        const QString common = "googCpuOveruseDetection=true googCpuOveruseEncodeUsage=true googCpuUnderuseThreshold=55 "
                               "googCpuOveruseThreshold=85 googSkipEncodingUnusedStreams=true googScreencastMinBitrate=400 "
                               "googHighBitrate=true googVeryHighBitrate=true googHighStartBitrate=true googNumUnsignalledRecvStreams=10 | ";
        // Audio alone turns video receiving off and takes RTP data channels without DTLS key
        // agreement; the video set below takes SCTP data channels with it.
        const QString audioOnly = "OfferToReceiveVideo=false OfferToReceiveAudio=true | RtpDataChannels=true DtlsSrtpKeyAgreement=false";
        const QString video = "OfferToReceiveVideo=true OfferToReceiveAudio=true | internalSctpDataChannels=true kEnableDtlsSrtp=true "
                              "DtlsSrtpKeyAgreement=true";
        QTest::newRow("audio alone") << int(TrackAudio) << int(TrackNone) << common + audioOnly;
        QTest::newRow("camera and audio") << int(TrackCamera) << int(TrackAudio) << common + video;
        QTest::newRow("screen and audio") << int(TrackScreen) << int(TrackAudio) << common + video;
        // A peer without tracks gets the video set: the audio set needs an audio track with no
        // camera or screen beside it.
        QTest::newRow("no track") << int(TrackNone) << int(TrackNone) << common + video;
    }
    void callConstraintsByTracks()
    {
        QFETCH(int, firstKind);
        QFETCH(int, secondKind);
        QFETCH(QString, expected);
        std::vector<TrackDescription> tracks;
        // TrackNone stands for an absent track and is skipped, so the last row passes an empty
        // vector. The other kinds also serve as index into kTrackKindNames.
        for (int kind : { firstKind, secondKind }) {
            if (kind != TrackNone)
                tracks.emplace_back(kind, kTrackKindNames[kind]);
        }
        const std::unique_ptr<Constraints> constraints = callConstraints(peerWith(tracks));
        // The common entries are optional: they lead the optional list.
        const QString optional = listText(constraints->GetOptional());
        // Fields 0 to 9 are the ten common entries, and what follows from field 10 depends on the
        // tracks. For audio alone the middle part is "OfferToReceiveVideo=false
        // OfferToReceiveAudio=true" and the last "RtpDataChannels=true
        // DtlsSrtpKeyAgreement=false". A new common entry has to move both numbers.
        const QString text = optional.section(' ', 0, 9) + " | " + listText(constraints->GetMandatory()) + " | "
                             + optional.section(' ', 10);
        QCOMPARE(text, expected);
    }

    void descriptions()
    {
        const MediaDescription local = createLocalMediaDescription();
        QCOMPARE(local.name(), std::string("localMedia"));
        QCOMPARE(local.cameraTrack().name, std::string("camera"));
        QCOMPARE(local.audioTrack().kind, int(TrackAudio));
        const ProxyConfig proxy(ProxyConfig::Socks5, "proxy.test", 1080, "user", "secret", "", "");
        // The function returns a raw pointer that the caller owns. The conference starts with a
        // single peer of id 0, which carries the proxy settings passed in.
        const std::unique_ptr<CallDescription> call(createConferenceDescription(proxy));
        QCOMPARE(int(call->size()), 1);
        const PeerEntry& peer = call->front();
        QCOMPARE(peer.peerId, 0);
        QCOMPARE(int(peer.description.media.size()), 1);
        QCOMPARE(peer.description.media.front().name(), std::string("conferenceMedia"));
        // Asking for a track that the media lacks is allowed and gives one of kind TrackNone with
        // an empty name.
        QCOMPARE(peer.description.media.front().screenTrack().kind, int(TrackNone));
        QVERIFY(peer.description.media.front().screenTrack().name.empty());
        QCOMPARE(peer.description.cameraTrack().name, std::string("camera"));
        QCOMPARE(peer.description.proxy.host(), std::string("proxy.test"));
        QCOMPARE(peer.description.proxy.port, 1080);
        QVERIFY(!peer.description.dataChannel);
    }

    void namesAndRanks()
    {
        QCOMPARE(int(kNamedResolutions.size()), 11);
        QCOMPARE(kNamedResolutions.front().name, std::string("4K (UHD)"));
        QCOMPARE(namedResolution("480p").capability.width, 640);
        QCOMPARE(namedResolution("480p").capability.maxFPS, 30);
        // A named resolution fixes size and rate but leaves the raw type unknown, so the name
        // alone does not select a format.
        QCOMPARE(int(namedResolution("360p").capability.rawType), int(kVideoUnknown));
        QCOMPARE(int(kRawTypePreference.size()), 15);
        // A higher rank is the better format: I420 at 8 beats MJPEG at 1, and an unknown type
        // ranks below both with 0. The choice between two camera modes of one name rests on this
        // order.
        QCOMPARE(rawTypeRank(kVideoI420), 8);
        QCOMPARE(rawTypeRank(kVideoMJPEG), 1);
        QCOMPARE(rawTypeRank(kVideoUnknown), 0);
        QCOMPARE(QString(kTrackKindNames[3]), QString("audio"));
    }

    // Capture limits as caps and frame rate.
    void limitsAsCaps_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("caps");
        // The constraints name no minimum rate, so the frame rate range starts at 0/1. The format
        // is I420 in all the rows, whatever the limits are.
        QTest::newRow("camera limits") << "camera"
                                       << "video/x-raw, format=(string)I420, width=(int)[ 320, 640 ], height=(int)[ 240, 480 ], "
                                          "framerate=(fraction)[ 0/1, 12/1 ]";
        QTest::newRow("screen limits") << "screen"
                                       << "video/x-raw, format=(string)I420, width=(int)[ 640, 1920 ], height=(int)[ 480, 1080 ], "
                                          "framerate=(fraction)[ 0/1, 15/1 ]";
        // With minimum equal to maximum, width and height become plain numbers instead of ranges;
        // the rate remains a range up to 30.
        QTest::newRow("a chosen mode") << "mode"
                                       << "video/x-raw, format=(string)I420, width=(int)1280, height=(int)720, "
                                          "framerate=(fraction)[ 0/1, 30/1 ]";
    }
    void limitsAsCaps()
    {
        QFETCH(QString, which);
        QFETCH(QString, caps);
        CaptureConstraints store;
        VideoCaptureCapability mode;
        mode.width = 1280;
        mode.height = 720;
        mode.maxFPS = 30;
        if (which == "mode")
            store.setCameraCapability(mode);
        // The rows "camera" and "mode" both read the camera set; the difference is that "mode" has
        // replaced it just above.
        const std::shared_ptr<const Constraints> constraints = which == "screen" ? store.screen() : store.camera();
        // The prefix is needed because the test slot captureLimits hides the function of the same
        // name inside this class.
        GstCaps* made = limitsCaps(kvrtc::captureLimits(*constraints));
        gchar* text = gst_caps_to_string(made);
        QCOMPARE(QString(text), caps);
        g_free(text);
        gst_caps_unref(made);
    }

    void audioKeysAsWebrtcdspProperties()
    {
        // Gives null when the plugin is not installed, which skips the test instead of failing it.
        GstElement* dsp = gst_element_factory_make("webrtcdsp", nullptr);
        if (!dsp)
            QSKIP("GStreamer has no webrtcdsp here");
        // A new element has a floating reference. Sinking it makes the reference ours, to be given
        // back by gst_object_unref at the end.
        gst_object_ref_sink(dsp);
        Constraints constraints;
        constraints.add(Optional, "googEchoCancellation", "false");
        constraints.add(Optional, "googNoiseSuppression", "false");
        constraints.add(Optional, "googAutoGainControl2", "true");
        constraints.add(Optional, "googHighpassFilter", "true");
        // This key has no GStreamer mapping, as checked at the end of the test, so applying the
        // set has to pass over it.
        constraints.add(Optional, "googAudioMirroring", "true");
        applyAudioConstraints(G_OBJECT(dsp), constraints);
        // Each variable starts as the opposite of the value expected, so a property that is not
        // read back fails its check.
        gboolean echo = TRUE, noise = TRUE, agc2 = FALSE, highpass = FALSE, gain = FALSE;
        g_object_get(dsp, "echo-cancel", &echo, "noise-suppression", &noise, "experimental-agc", &agc2, "high-pass-filter", &highpass,
                     "gain-control", &gain, nullptr);
        QVERIFY(!echo);
        QVERIFY(!noise);
        QVERIFY(agc2);
        QVERIFY(highpass);
        // Not named: the element's default.
        QVERIFY(gain);
        gst_object_unref(dsp);
        // Every property the table names exists on the element.
        GstElement* fresh = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("webrtcdsp", nullptr)));
        // Other targets are left out because their settings are not properties of this element. A
        // misspelt property makes the lookup return null, and the failure message then shows its
        // name.
        for (const GstConstraintMapping& mapping : kGstConstraintMappings) {
            if (mapping.target == GstTarget::DspProperty)
                QVERIFY2(g_object_class_find_property(G_OBJECT_GET_CLASS(fresh), mapping.setting), mapping.setting);
        }
        gst_object_unref(fresh);
        QVERIFY(!gstMapping("googAudioMirroring"));
        QVERIFY(!gstMapping("googCpuOveruseDetection"));
    }

    void offerToReceiveAsDirections_data()
    {
        QTest::addColumn<QString>("receive");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<int>("direction");
        // Receiving comes from the mandatory OfferToReceive key and sending from the argument; the
        // four rows are all the combinations of the two.
        QTest::newRow("receive and send") << "true" << true << int(GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV);
        QTest::newRow("receive only") << "true" << false << int(GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY);
        QTest::newRow("send only") << "false" << true << int(GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY);
        QTest::newRow("neither") << "false" << false << int(GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE);
    }
    void offerToReceiveAsDirections()
    {
        QFETCH(QString, receive);
        QFETCH(bool, sending);
        QFETCH(int, direction);
        Constraints constraints;
        constraints.add(Mandatory, "OfferToReceiveVideo", receive.toStdString());
        constraints.add(Mandatory, "OfferToReceiveAudio", "true");
        QCOMPARE(int(transceiverDirection(constraints, TrackCamera, sending)), direction);
        // Audio keeps "true" and does not send in any row, so it must stay receive-only whatever
        // the video key says. This would catch a lookup that reads the wrong key for the track
        // kind.
        QCOMPARE(int(transceiverDirection(constraints, TrackAudio, false)), int(GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY));
    }

    // The FourCC of each raw type and the caps a mode is captured in.
    void rawTypesAsFormats_data()
    {
        QTest::addColumn<int>("rawType");
        QTest::addColumn<QString>("fourCC");
        QTest::addColumn<QString>("caps");
        QTest::newRow("I420") << int(kVideoI420) << "I420" << "video/x-raw, width=(int)640, height=(int)480, format=(string)I420, framerate=(fraction)30/1";
        QTest::newRow("MJPEG") << int(kVideoMJPEG) << "MJPG" << "image/jpeg, width=(int)640, height=(int)480, framerate=(fraction)30/1";
        // The code and the GStreamer name differ here: the code's letters are 24BG, while the caps
        // name the byte order in memory, BGR.
        QTest::newRow("RGB24") << int(kVideoRGB24) << "24BG" << "video/x-raw, width=(int)640, height=(int)480, format=(string)BGR, framerate=(fraction)30/1";
        QTest::newRow("ARGB is BGRA in memory") << int(kVideoARGB) << "ARGB"
                                                << "video/x-raw, width=(int)640, height=(int)480, format=(string)BGRA, framerate=(fraction)30/1";
        // The empty code marks the case without a format. Its caps hold two structures, raw video
        // with no format field and JPEG, so that either kind of camera output matches.
        QTest::newRow("unknown: any format") << int(kVideoUnknown) << ""
                                             << "video/x-raw, width=(int)640, height=(int)480, framerate=(fraction)30/1; "
                                                "image/jpeg, width=(int)640, height=(int)480, framerate=(fraction)30/1";
    }
    void rawTypesAsFormats()
    {
        QFETCH(int, rawType);
        QFETCH(QString, fourCC);
        QFETCH(QString, caps);
        const uint32_t code = kvrtc::fourCC(rawType);
        if (fourCC.isEmpty()) {
            QCOMPARE(code, kAnyFourCC);
        } else {
            const QByteArray bytes = fourCC.toLatin1();
            // The first letter goes into the lowest byte: I420 is 0x49, 0x34, 0x32, 0x30 and gives
            // 0x30323449. The casts to uint8_t keep a negative char from spreading its sign into
            // the higher bytes.
            QCOMPARE(code, uint32_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16 | uint32_t(uint8_t(bytes[3])) << 24));
        }
        GstCaps* made = captureCaps(640, 480, 30, code);
        gchar* text = gst_caps_to_string(made);
        QCOMPARE(QString(text), caps);
        g_free(text);
        // The way back from caps to a capability must return the same raw type and rate. The
        // unknown case is left out, as its two structures do not name one raw type.
        if (!fourCC.isEmpty()) {
            const std::vector<VideoCaptureCapability> back = capabilitiesOf(made);
            QCOMPARE(int(back.size()), 1);
            QCOMPARE(int(back.front().rawType), rawType);
            QCOMPARE(back.front().maxFPS, 30);
        }
        gst_caps_unref(made);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMediaConstants)
#include "tst_mediaconstants.moc"
