#pragma once

#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/datachannel.h"
#include "webrtc-sdk/src/mediastream.h"
#include "webrtc-sdk/src/turnrelay.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

class Constraints;
class MainLoopThread;
class RtpSender;
class SessionDescription;
class AudioDeviceModule;

enum class SignalingState { Stable, HaveLocalOffer, HaveRemoteOffer, HaveLocalPranswer, HaveRemotePranswer, Closed };
enum class IceConnectionState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };

struct IceCandidate
{
    int sdpMLineIndex = 0;
    std::string sdpMid;
    std::string candidate;
};

struct IceServer
{
    std::vector<std::string> urls;
    std::string username;
    std::string password;
};

// How a connection is set up: its servers (one entry per server list), whether it takes relayed
// candidates only, the authorities for TURN over TLS, and how long the other side may stay silent
// before the connection counts as disconnected. Bundle and RTCP multiplexing are always required.
struct RTCConfiguration
{
    std::vector<IceServer> servers;
    bool relayOnly = false;
    std::string caCertificates;
    int iceConnectionReceivingTimeoutMs = 15000;
};

// What the connection reports, on webrtcbin's threads.
class PeerConnectionObserver
{
public:
    virtual ~PeerConnectionObserver() = default;
    virtual void OnSignalingChange(SignalingState state) = 0;
    virtual void OnAddStream(const std::shared_ptr<RemoteMediaStream>& stream) = 0;
    virtual void OnRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream) = 0;
    virtual void OnDataChannel(const std::shared_ptr<DataChannel>& channel) = 0;
    virtual void OnIceConnectionChange(IceConnectionState state) = 0;
    virtual void OnIceCandidate(const IceCandidate& candidate) = 0;
};

class CreateSessionDescriptionObserver
{
public:
    virtual ~CreateSessionDescriptionObserver() = default;
    // The observer takes the description.
    virtual void OnSuccess(SessionDescription* description) = 0;
    virtual void OnFailure(const std::string& error) = 0;
};

class SetSessionDescriptionObserver
{
public:
    virtual ~SetSessionDescriptionObserver() = default;
    virtual void OnSuccess() = 0;
    virtual void OnFailure(const std::string& error) = 0;
};

// One peer connection over webrtcbin, in a pipeline of its own: the transceivers of the local
// tracks (and of what the constraints ask to receive), the send paths of those tracks once the
// codecs are negotiated, the decoding of what the other side sends into its remote tracks, the
// playout of its audio with the echo canceller's probe, and its data channels.
//
// ICE gathers without UPnP and without ICE-TCP candidates; TURN over TCP and TLS goes through a
// local relay of the layer (TurnTcpRelay), which also takes the proxy. Media is always DTLS-SRTP
// and data always SCTP: a remote description that is not encrypted is refused.
//
// Operations are called on one thread (the peer's executor); the observer is called on
// webrtcbin's threads. Every GStreamer callback holds only a weak reference to the connection.
class PeerConnection : public std::enable_shared_from_this<PeerConnection>
{
public:
    // Null, with the reason, when webrtcbin or its ICE agent cannot be made.
    // The codecs are those of codecList(); the loop hosts the relays and the receiving watch; the
    // audio module gives the loudspeaker (a call without one plays nothing).
    static std::shared_ptr<PeerConnection> create(const RTCConfiguration& configuration, const Constraints* constraints,
                                                  const ProxyInfo* proxy, const std::shared_ptr<PeerConnectionObserver>& observer,
                                                  std::vector<Codec> codecs, MainLoopThread* loop, AudioDeviceModule* audio,
                                                  std::string* error);
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    bool AddStream(const std::shared_ptr<LocalMediaStream>& stream);
    std::vector<std::shared_ptr<LocalMediaStream>> local_streams() const;
    std::vector<std::shared_ptr<RemoteMediaStream>> remote_streams() const;
    std::vector<std::shared_ptr<RtpSender>> GetSenders() const;

    void CreateOffer(const std::shared_ptr<CreateSessionDescriptionObserver>& observer, const Constraints* constraints);
    void CreateAnswer(const std::shared_ptr<CreateSessionDescriptionObserver>& observer, const Constraints* constraints);
    void SetLocalDescription(const std::shared_ptr<SetSessionDescriptionObserver>& observer, SessionDescription* description);
    void SetRemoteDescription(const std::shared_ptr<SetSessionDescriptionObserver>& observer, SessionDescription* description);
    // Candidates of the other side; a ".local" one (an mDNS name) is dropped, as the agent would
    // ask the system resolver for it and wait long.
    bool AddIceCandidate(const IceCandidate& candidate);
    std::shared_ptr<DataChannel> CreateDataChannel(const std::string& label, const DataChannelInit& init);

    // Once both descriptions are in place: starts the send path of every local track on the
    // codec the other side takes first. What cannot be sent is named in the result.
    std::vector<std::string> startSenders();

    IceConnectionState ice_connection_state() const { return m_iceState; }
    // The codec each kind is sent with, empty before negotiation.
    std::string sendingCodec(int kind) const;
    // Relays of TURN over TCP and TLS (for tests and logs).
    std::vector<const TurnTcpRelay*> turnRelays() const;
    // Stops the pipeline: the camera branches leave their captures first, webrtcbin no longer
    // calls back, and Closed is reported (unless the connection is only being let go).
    void Close(bool report = true);

    // The gathering addresses of every connection made after this (for example only
    // "127.0.0.1"); empty: every interface.
    static void setLocalAddresses(const std::vector<std::string>& addresses);
    static std::vector<std::string> localAddresses();

    // Something came from the other side (its media, on any stream).
    void noteInbound();
    // A branch of the pipeline came or went.
    void recalculateLatency();

private:
    PeerConnection(const std::shared_ptr<PeerConnectionObserver>& observer, std::vector<Codec> codecs, MainLoopThread* loop,
                   AudioDeviceModule* audio);
    bool _build(const RTCConfiguration& configuration, const Constraints* constraints, const ProxyInfo* proxy, std::string* error);
    void _releaseTurnAllocations();
    bool _configureIce(const RTCConfiguration& configuration, const ProxyInfo* proxy, std::string* error);
    bool _buildPlayout(std::string* error);
    GstWebRTCRTPTransceiver* _addTransceiver(int kind, GstWebRTCRTPTransceiverDirection direction, GstCaps* caps);
    void _createDescription(bool offer, const std::shared_ptr<CreateSessionDescriptionObserver>& observer);
    void _addMsids(SessionDescription* description) const;
    bool _prepareAnswer(const SessionDescription& offer, std::string* error);
    void _afterRemoteDescription(const SessionDescription& description);
    void _startSenders(const SessionDescription& remote);
    std::shared_ptr<RtpSender> _senderOfKind(int kind) const;
    void _onPadAdded(GstPad* pad);
    void _onIceCandidate(guint mline, const gchar* candidate);
    void _onIceStateChange();
    void _onSignalingStateChange();
    void _onDataChannel(GstWebRTCDataChannel* channel);
    void _onInbound();
    void _watchReceiving();
    void _report(IceConnectionState state);
    // Logs a stage of the call's set-up ("Call set-up: <stage>"), the first time it is reached.
    void _markSetUp(std::atomic<bool>& reached, const char* stage);

    void _connect(const char* signal, GCallback callback);
    void _startJitterBuffersEarly();

    std::shared_ptr<PeerConnectionObserver> m_observer;
    const std::vector<Codec> m_codecs;
    MainLoopThread* m_loop;
    AudioDeviceModule* m_audio;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtcbin = nullptr;
    GstElement* m_mixer = nullptr;
    std::string m_echoProbe;
    int m_receivingTimeoutMs = 15000;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<LocalMediaStream>> m_localStreams;
    std::vector<std::shared_ptr<RemoteMediaStream>> m_remoteStreams;
    std::vector<std::shared_ptr<RtpSender>> m_senders;
    std::vector<std::unique_ptr<TurnTcpRelay>> m_relays;
    // The ICE agent took a TURN server (set while building, before any close).
    bool m_hasTurnServer = false;
    std::unique_ptr<SessionDescription> m_remoteDescription;
    // The other side's msid per mid, to find the track of a pad webrtcbin adds.
    std::map<std::string, std::pair<std::string, std::string>> m_remoteTrackOfMid;

    std::atomic<IceConnectionState> m_iceState { IceConnectionState::New };
    std::atomic<bool> m_closed { false };
    std::atomic<bool> m_connectedOnce { false };
    std::atomic<bool> m_receivingLost { false };
    std::atomic<gint64> m_lastInbound { 0 };
    std::atomic<bool> m_localCandidateSeen { false };
    std::atomic<bool> m_remoteCandidateSeen { false };
    std::atomic<bool> m_dtlsConnected { false };
    std::atomic<bool> m_videoReceived { false };
    GSource* m_watchdog = nullptr;
    std::vector<gulong> m_handlers;
};

} // namespace kvrtc
