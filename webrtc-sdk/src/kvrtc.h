#pragma once

// The RTC layer's entry points. Call operations post one task each to the call manager and
// return at once; their results come back through the call's APINotification, on the layer's
// notification thread. Device queries and changes run on the caller's thread.

#include "webrtc-sdk/src/apinotification.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/iceservers.h"
#include "webrtc-sdk/src/mediadescription.h"
#include "webrtc-sdk/src/signalinginterface.h"

#include <string>
#include <vector>

namespace kvrtc {

class VideoSource;

// Brings the layer up: the metatype of frames, the factory (built on its own executor), the call
// manager, the capture-constraint store and the device manager, which lists the devices. Once.
// Calls offer H.264 (first, payload type 107) only when its hardware support is given here;
// otherwise VP8 leads and H.264 is neither offered nor accepted.
DeviceManager* initialize(bool h264HardwareSupported = false);
// Hangs every call up and stops the preview, waiting until they have ended however long that
// takes, then stops every capture, the device monitor and the layer's main loop. The layer's
// objects stay until the process ends, answering null where they hand out GStreamer objects.
void shutdown();
// The hardware H.264 answer given to initialize().
bool isHardwareCodecSupported();
bool isHardwareRendererSupported();
// "VideoRenderer" of module "KVRTC" 1.0.
void registerQmlTypes();

// Call operations. createCall answers the new call's id (ids start at 0 and are never reused),
// or -1 without a signalling or notification object. The ICE servers and the proxy come from the
// caller: the layer has none of its own.
int createCall(SignalingInterface* signaling, APINotification* notification, const IceServers& iceServers, const ProxyConfig& proxy);
// Every peer of the call makes its offer (the called side waits for the offer and answers it).
void doCall(const int& callId);
// Ends the call; its disconnected() follows.
void hangUp(const int& callId);
void setRemoteSessionDescription(const int& callId, const int& peerId, const std::string& type, const std::string& sdp);
void addIceCandidate(const int& callId, const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid,
                     const std::string& candidate);
// remote false: this side's camera or microphone; true: the other side's, as shown or played here.
void enableCamera(const int& callId, bool enable, bool remote);
void enableMic(const int& callId, bool enable, bool remote);
// The other side's camera goes to the sink (a null sink is ignored). The sink stays attached
// until the call ends; it must outlive the call.
void setRemoteVideoSink(const int& callId, VideoSource* sink);
// The preview of the current camera, started once, every sink added to it (null: only started).
void startLocalCamera(VideoSource* sink);
void stopLocalCamera();
// The preview and every call let go of the sinks, after the operations called before; returns
// once no frame can reach any of them any more, so that their owner may delete them. Not from the
// layer's own threads.
void releaseVideoSinks(const std::vector<VideoSource*>& sinks);
// The preview and every call switch to the camera, without a new offer.
void setCurrentVideoDevice(const VideoDevice& device);

// Devices, on the caller's thread.
std::vector<VideoDevice> getVideoDevices();
VideoDevice getCurrentVideoDevice();
// False when the camera cannot capture in that mode (it goes on in its old one).
bool setVideoCapability(const VideoDevice& device, const VideoCapability& capability);
// The cameras present now: vanished ones lose their capture; when the current one went, the
// first left becomes current and the preview and the calls follow it.
void refreshVideoCaptureDevices();
std::vector<AudioDevice> getPlayoutAudioDevices();
std::vector<AudioDevice> getRecordingAudioDevices();
bool setPlayoutAudioDevice(const AudioDevice& device);
bool setRecordingAudioDevice(const AudioDevice& device);

// The local addresses calls gather candidates on from now on ("127.0.0.1" keeps them on
// loopback); empty, the default: every interface.
void setIceLocalAddresses(const std::vector<std::string>& addresses);

// The layer for the life of the object: initialize() when made, shutdown() when destroyed. The
// start-up log names the devices found.
class RtcLayer
{
public:
    explicit RtcLayer(bool h264HardwareSupported = false);
    ~RtcLayer();
    RtcLayer(const RtcLayer&) = delete;
    RtcLayer& operator=(const RtcLayer&) = delete;

    DeviceManager* deviceManager() const { return m_deviceManager; }

private:
    DeviceManager* m_deviceManager;
};

} // namespace kvrtc
