#pragma once

#include "webrtc-sdk/src/codecs.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <memory>
#include <mutex>
#include <string>

namespace kvrtc {

class AudioTrack;
class MediaTrackBase;
class VideoCapturer;
class VideoTrack;

// The send path of one local track in a call's pipeline, feeding one transceiver of webrtcbin.
// It is built once the codec is negotiated: for video, a "queue ! proxysink" branch of the
// camera's capture tee and, in the call's pipeline, its proxysrc, a gate for the track's enabled
// state, the encoder and the payloader; for audio the microphone (with its echo canceller), a
// mute, the encoder and the payloader. A disabled camera sends no frames; a disabled microphone
// sends silence.
//
// Its operations run on the peer's executor.
class RtpSender : public std::enable_shared_from_this<RtpSender>
{
public:
    RtpSender(int kind, std::string id, GstElement* pipeline, GstElement* webrtcbin, GstWebRTCRTPTransceiver* transceiver,
              std::string echoProbe);
    ~RtpSender();
    RtpSender(const RtpSender&) = delete;
    RtpSender& operator=(const RtpSender&) = delete;

    // The id of the track it sends ("camera", "audio").
    const std::string& id() const { return m_id; }
    int kind() const { return m_kind; }
    GstWebRTCRTPTransceiver* transceiver() const { return m_transceiver; }
    std::shared_ptr<VideoTrack> videoTrack() const;
    std::shared_ptr<AudioTrack> audioTrack() const;

    // Sends this track from now on, without negotiation: a camera's capture branch moves to the
    // new camera, and the gate follows the new track's enabled state.
    bool SetTrack(const std::shared_ptr<VideoTrack>& track);
    bool SetTrack(const std::shared_ptr<AudioTrack>& track);

    // Builds the path for the codec under this payload type and starts it; false with the reason.
    bool start(const Codec& codec, int payloadType, std::string* error);
    bool isStarted() const { return m_started; }
    std::string codecName() const;
    // Takes the capture branch off the camera (before the call's pipeline stops, so the camera's
    // other users go on).
    void stop();

private:
    GstPad* _webrtcPad(guint mline) const;
    bool _startVideo(GstElement* encoder, GstPad* webrtcPad, std::string* error);
    bool _startAudio(GstElement* encoder, GstPad* webrtcPad, std::string* error);
    bool _attachCapture(const std::shared_ptr<VideoTrack>& track);
    void _detachCapture();
    void _observe(MediaTrackBase* track);

    const int m_kind;
    const std::string m_id;
    GstElement* m_pipeline;
    GstElement* m_webrtcbin;
    GstWebRTCRTPTransceiver* m_transceiver;
    const std::string m_echoProbe;
    mutable std::mutex m_mutex;
    std::shared_ptr<VideoTrack> m_videoTrack;
    std::shared_ptr<AudioTrack> m_audioTrack;
    std::string m_codec;
    bool m_started = false;
    // Video: the proxysrc in the call's pipeline and the branch on the camera's tee.
    GstElement* m_proxySource = nullptr;
    GstElement* m_captureBranch = nullptr;
    std::shared_ptr<VideoCapturer> m_capturer;
    // The gate of the enabled state: a valve for video, a volume for audio.
    GstElement* m_gate = nullptr;
};

} // namespace kvrtc
