/*
 * Runs one side of a call: it makes the connection, exchanges descriptions and candidates, creates
 * local tracks, routes remote video to sinks and carries data messages. Public calls and
 * connection callbacks mostly copy their arguments into a task for the peer's executor, where the
 * underscore methods work on the connection and the sinks without a lock. The expected order is
 * the setters, initialize(), then call() or a remote offer, and finally close(). transition()
 * guards the state, which can be read from other threads; outcomes leave through PeerNotification
 * and SignalingInterface.
 */
#include "webrtc-sdk/src/peer.h"

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/datachannelinterface.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/mediatracks.h"
#include "webrtc-sdk/src/peerconnectionfactory.h"
#include "webrtc-sdk/src/peernotification.h"
#include "webrtc-sdk/src/peerobservers.h"
#include "webrtc-sdk/src/remotetracks.h"
#include "webrtc-sdk/src/rtpsender.h"
#include "webrtc-sdk/src/sessiondescription.h"
#include "webrtc-sdk/src/signalinginterface.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/videocapturer.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"
#include "webrtc-sdk/src/workerexecutor.h"

#include "app/Logging.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>

namespace kvrtc {

namespace {

// Counts peers whose resources still exist, which is longer than the Peer objects themselves: the
// count drops only when the release task posted by the destructor has finished.
std::mutex s_liveMutex;
std::condition_variable s_liveChanged;
int s_live = 0;

void countPeer(int change)
{
    std::lock_guard<std::mutex> lock(s_liveMutex);
    s_live += change;
    s_liveChanged.notify_all();
}

} // namespace

std::string Peer::stateName(int state)
{
    // Indexed by the state's number, so the names must stay in the enum's order from INIT to
    // CLOSED. The range check keeps other numbers from reading past the array.
    static const char* const kNames[] = { "INIT", "CONNECTING", "CONNECTED", "CLOSING", "CLOSED" };
    return state >= INIT && state <= CLOSED ? kNames[state] : "UNKONWM";
}

Peer::Peer(const int& peerId, const PeerDescription& description)
    : m_peerId(peerId)
    , m_stateMutex(std::make_shared<std::mutex>())
    , m_description(description)
    , m_executor(WorkerExecutor::create(false))
{
    countPeer(1);
}

Peer::~Peer()
{
    // The connection is released on the peer's own thread while its listeners still exist; the
    // detaching executor ends once that task has run.
    WorkerExecutor* executor = m_executor;
    // From here on _post() does nothing, which matters because shared_from_this() can no longer be
    // used once destruction has begun.
    m_executor = nullptr;
    m_signaling = nullptr;
    // The task owns everything it needs and does not touch the Peer, which is gone by the time it
    // runs. The channel and the receiver are detached before the connection closes, and the
    // observers go last because the connection was given pointers to them.
    executor->post([connection = std::move(m_peerConnection), observers = std::move(m_observers), channel = std::move(m_dataChannel),
                    receiver = std::move(m_receiver), stateMutex = m_stateMutex]() mutable {
        if (channel)
            channel->UnregisterObserver();
        if (receiver)
            receiver->setDataChannel(nullptr);
        if (connection)
            connection->Close(false);
        connection.reset();
        channel.reset();
        receiver.reset();
        stateMutex.reset();
        observers.reset();
        // Must remain the final step: waitUntilAllReleased() takes a count of 0 to mean that the
        // connections are gone too.
        countPeer(-1);
    });
    WorkerExecutor::release(executor);
    m_remoteSinks.clear();
    m_iceServers.clear();
}

int Peer::liveCount()
{
    std::lock_guard<std::mutex> lock(s_liveMutex);
    return s_live;
}

// Returns true as soon as the count is 0, at once if it already is, and false when the time runs
// out first. The predicate also covers spurious wake-ups.
bool Peer::waitUntilAllReleased(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(s_liveMutex);
    return s_liveChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return s_live == 0; });
}

// Takes the lock that is held during a notification, so after setNotification(nullptr) returns,
// the old receiver is no longer being called. For the same reason it must not be called from
// inside a notification, where it would wait for itself.
void Peer::setNotification(PeerNotification* notification)
{
    std::lock_guard<std::mutex> lock(m_notificationMutex);
    m_notification = notification;
}

void Peer::setSignaling(SignalingInterface* signaling)
{
    m_signaling = signaling;
}

// Takes ownership of the pointer. The comparison matters: resetting a smart pointer to the object
// it already holds would delete that object and keep a dangling pointer.
void Peer::setConstraints(Constraints* constraints)
{
    if (constraints != m_constraints.get())
        m_constraints.reset(constraints);
}

// Adds one server entry per call; earlier ones stay. _initialize() copies the list into the
// configuration, so servers have to be set before it runs.
void Peer::setIceServers(const std::string&, const std::vector<std::string>& urls, const std::string& username, const std::string& password)
{
    m_iceServers.push_back(IceServer { urls, username, password });
}

void Peer::setIceOptions(bool relayOnly, const std::string& caCertificates)
{
    m_relayOnly = relayOnly;
    m_caCertificates = caCertificates;
}

// The task only stores the receiver. It is joined to a channel in _createDataChannel() or
// _onDataChannel(), so it has to be set before those run.
void Peer::setDataChannelReceiver(const std::shared_ptr<DataChannelInterface>& receiver)
{
    _post([receiver](Peer& peer) { peer.m_receiver = receiver; });
}

// The task holds a shared reference, so the peer lives until the task has run. This requires that
// the peer is owned by a shared_ptr, and it rules out posting from the constructor.
void Peer::_post(Task task)
{
    if (m_executor)
        m_executor->post([self = shared_from_this(), task = std::move(task)] { task(*self); });
}

// Calls out with the mutex held, so the receiver cannot be swapped during the call. Code that
// already holds this mutex must not come here, since std::mutex is not recursive.
void Peer::_report(const std::function<void(PeerNotification&)>& report)
{
    std::lock_guard<std::mutex> lock(m_notificationMutex);
    if (m_notification)
        report(*m_notification);
}

void Peer::_error(const std::string& text)
{
    _report([&](PeerNotification& notification) { notification.error(m_peerId, text); });
}

void Peer::_warning(const std::string& text)
{
    _report([&](PeerNotification& notification) { notification.warning(m_peerId, text); });
}

std::string Peer::_wrongState(const std::string& suffix) const
{
    return "ERROR : Peer wrong state " + stateName(state()) + suffix;
}

// Checks and changes the state under one lock, so of two competing callers only one succeeds.
// States only move forward and may skip steps: INIT to CLOSED is allowed, CONNECTED to CONNECTING
// is not. Asking for the current state is refused too, which is how a second initialize() or
// close() is noticed.
bool Peer::transition(const State& target)
{
    std::lock_guard<std::mutex> lock(*m_stateMutex);
    bool allowed = false;
    switch (m_state) {
    case INIT:
        allowed = target == CONNECTING || target == CONNECTED || target == CLOSING || target == CLOSED;
        break;
    case CONNECTING:
        allowed = target == CONNECTED || target == CLOSING || target == CLOSED;
        break;
    case CONNECTED:
        allowed = target == CLOSING || target == CLOSED;
        break;
    case CLOSING:
        allowed = target == CLOSED;
        break;
    case CLOSED:
        break;
    }
    if (allowed)
        m_state = target;
    return allowed;
}

bool Peer::isState(const State& state) const
{
    std::lock_guard<std::mutex> lock(*m_stateMutex);
    return m_state == state;
}

Peer::State Peer::state() const
{
    std::lock_guard<std::mutex> lock(*m_stateMutex);
    return m_state;
}

void Peer::initialize()
{
    _post([](Peer& peer) { peer._initialize(); });
}

void Peer::call()
{
    _post([](Peer& peer) { peer._call(); });
}

void Peer::close()
{
    _post([](Peer& peer) { peer._close(); });
}

void Peer::addIce(const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate)
{
    _post([sdpMLineIndex, sdpMid, candidate](Peer& peer) { peer._addIce(sdpMLineIndex, sdpMid, candidate); });
}

void Peer::setRemoteSessionDescription(const std::string& type, const std::string& sdp)
{
    _post([type, sdp](Peer& peer) { peer._setRemoteSessionDescription(type, sdp); });
}

// The description supplies the track's name. A peer described without a camera ignores the call
// and reports nothing.
void Peer::enableCamera(bool enable, bool remote)
{
    const TrackDescription track = m_description.cameraTrack();
    if (track.kind != TrackNone)
        enableTrack(track.name, enable, remote);
}

void Peer::enableMic(bool enable, bool remote)
{
    const TrackDescription track = m_description.audioTrack();
    if (track.kind != TrackNone)
        enableTrack(track.name, enable, remote);
}

void Peer::enableTrack(const std::string& trackId, bool enable, bool remote)
{
    _post([trackId, enable, remote](Peer& peer) { peer._enableTrack(trackId, enable, remote); });
}

// The sink is filed under the name of our own camera track. The other side may name its track
// differently, which _remoteVideoTrackFor() allows for.
void Peer::setRemoteVideoSink(VideoSinkInterface* sink)
{
    const TrackDescription track = m_description.cameraTrack();
    if (track.kind != TrackNone)
        _post([sink, name = track.name](Peer& peer) { peer._setRemoteVideoSink(sink, name); });
}

// Blocks until the sinks are detached, so the caller may destroy them afterwards. It must not be
// called on the peer's own thread, which would then wait for a task it cannot reach.
void Peer::removeRemoteVideoSinks(const std::vector<VideoSinkInterface*>& sinks)
{
    if (!m_executor)
        return;
    std::promise<void> done;
    std::future<void> removed = done.get_future();
    // Capturing locals by reference works only because this function waits below until the task
    // has used them.
    _post([&sinks, &done](Peer& peer) {
        peer._removeRemoteVideoSinks(sinks);
        done.set_value();
    });
    removed.wait();
}

void Peer::updateVideoDevice()
{
    _post([](Peer& peer) { peer._updateVideoDevice(); });
}

void Peer::sendData(const DataBuffer& buffer)
{
    _post([buffer](Peer& peer) { peer._sendData(buffer); });
}

// Waits for the executor, so tasks posted earlier, such as initialize(), can take effect first.
// The result is null when no connection was made. Like the sink removal, it must not be called on
// the peer's own thread.
std::shared_ptr<PeerConnection> Peer::peerConnection()
{
    std::promise<std::shared_ptr<PeerConnection>> result;
    std::future<std::shared_ptr<PeerConnection>> future = result.get_future();
    _post([&result](Peer& peer) { result.set_value(peer.m_peerConnection); });
    return future.get();
}

// ---------------------------------------------------------------- initialisation and closing

void Peer::_initialize()
{
    // The state moves on before anything is created, so a repeated initialize() stops here. A
    // failure further down leaves the peer in CONNECTING: it cannot be initialised again, but
    // close() still brings it to CLOSED.
    if (!transition(CONNECTING)) {
        _error("ERROR : Peer is already initialized");
        return;
    }
    PeerConnectionFactory* factory = Factory::instance()->peerConnectionFactory();
    if (!factory) {
        _error("ERROR : Initializing PeerConnection, WebRTCPeerConnectionFactory is NULL");
        return;
    }
    RTCConfiguration configuration;
    configuration.servers = m_iceServers;
    configuration.relayOnly = m_relayOnly;
    configuration.caCertificates = m_caCertificates;
    configuration.iceConnectionReceivingTimeoutMs = 15000;
    // Made before the connection, which receives a pointer to the observer when it is created.
    m_observers = std::make_shared<ConnectionObserver>(shared_from_this());
    bool proxied = false;
    const ProxyInfo proxy = _createPortAllocator(m_description.proxy, &proxied);
    std::string reason;
    // A null proxy pointer means a direct connection; the flag tells that case apart from an empty
    // ProxyInfo.
    m_peerConnection = factory->CreatePeerConnection(configuration, m_constraints.get(), proxied ? &proxy : nullptr,
                                                     m_observers->peerObserver(), &reason);
    if (!m_peerConnection) {
        LOG_WARN << "The connection of peer" << m_peerId << "cannot be made:" << reason.c_str();
        _error("ERROR : PeerConnectionFactory can not create PeerConnection");
        return;
    }
    // One working track is enough. With no camera but a usable microphone, _createLocalStreams()
    // returns false, yet a stream with the audio track exists and the call goes on. A description
    // without tracks returns true and goes on as well.
    if (!_createLocalStreams() && m_peerConnection->local_streams().empty()) {
        // Every track failed and reported why; the connection goes, the state stays.
        m_peerConnection->Close(false);
        m_peerConnection.reset();
        return;
    }
    if (m_description.dataChannel)
        _createDataChannel();
    // Reported last, so the receiver hears of the peer once its streams and channel exist. A
    // channel that could not be made has cleared the dataChannel flag and is not announced.
    _report([&](PeerNotification& notification) {
        notification.initialized(m_peerId);
        if (m_description.dataChannel)
            notification.dataChannelAdded(m_peerId, m_dataChannel ? m_dataChannel->label() : m_description.dataChannelLabel);
    });
}

// Sets ok only when the returned record is to be used. No proxy configured is the normal case and
// is silent. A missing worker thread reports an error, and _initialize() then continues without a
// proxy.
ProxyInfo Peer::_createPortAllocator(const ProxyConfig& proxy, bool* ok)
{
    *ok = false;
    if (proxy.type == ProxyConfig::None)
        return ProxyInfo();
    if (!Factory::instance()->workerThread()) {
        _error("ERROR : BasicNetworkManager or BasicPacketSocketFactory is NULL, we can not configure any proxy");
        return ProxyInfo();
    }
    ProxyInfo info;
    // Pac (4) becomes Https here, while the script's URL travels separately in autoconfigUrl.
    info.type = proxy.rtcProxyType();
    info.host = proxy.host();
    info.port = proxy.port;
    info.username = proxy.user();
    info.password = proxy.password();
    info.autoconfigUrl = proxy.pacUrl();
    info.userAgent = proxy.userAgent();
    *ok = true;
    return info;
}

void Peer::_close()
{
    if (!transition(CLOSING)) {
        _error("ERROR : Peer is already closing");
        return;
    }
    // The receiver lets go of the channel before the channel is closed, so it is not left holding
    // a closing one.
    if (m_receiver) {
        m_receiver->setDataChannel(nullptr);
        m_receiver.reset();
    }
    if (m_dataChannel) {
        m_dataChannel->UnregisterObserver();
        m_dataChannel->Close();
    }
    if (m_peerConnection) {
        // Sinks come off while the connection can still list its remote tracks; once it is
        // dropped, _remoteVideoTrackFor() finds nothing.
        for (const auto& entry : m_remoteSinks) {
            if (const std::shared_ptr<RemoteVideoTrack> track = _remoteVideoTrackFor(entry.first))
                track->RemoveSink(entry.second);
        }
        m_remoteSinks.clear();
        // Closing takes two steps. The state remains CLOSING on return, and the Closed event later
        // leads _onIceConnectionChange() to CLOSED and to the disconnected notification.
        if (m_peerConnection->ice_connection_state() != IceConnectionState::Closed) {
            // The connection reports Closed once its pipeline has stopped; that completes this.
            m_peerConnection->Close();
            return;
        }
    }
    // Reached when there is no connection or it had closed by itself earlier. No further Closed
    // event is awaited then, so the close is completed here.
    transition(CLOSED);
    _report([&](PeerNotification& notification) { notification.disconnected(m_peerId); });
}

void Peer::onIceConnectionChange(IceConnectionState state)
{
    _post([state](Peer& peer) { peer._onIceConnectionChange(state); });
}

void Peer::_onIceConnectionChange(IceConnectionState state)
{
    // Held for the whole switch, which is why the branches call the notification directly:
    // _report(), _error() and _warning() would lock the same mutex again and hang.
    std::lock_guard<std::mutex> lock(m_notificationMutex);
    PeerNotification* notification = m_notification;
    if (!notification)
        return;
    switch (state) {
    case IceConnectionState::Connected:
        // Only the first Connected event succeeds. After a Disconnected spell that recovers, the
        // state is still CONNECTED, the transition is refused and a warning goes out instead.
        if (transition(CONNECTED))
            notification->connected(m_peerId);
        else
            notification->warning(m_peerId, "WARNING : Peer ICE Connected : Peer is already connected");
        break;
    case IceConnectionState::Failed:
        notification->connectionFailed(m_peerId, "ERROR : Peer IceConnectionFailed");
        break;
    case IceConnectionState::Disconnected:
        notification->warning(m_peerId, "WARNING : Peer ICE Disconnected : Trying another one");
        break;
    case IceConnectionState::Closed: {
        const State current = this->state();
        // A Closed event before close() was called counts as a failure. The state is left
        // unchanged, so the owner still has to call close(), which then completes without waiting
        // for another event.
        if (current == CONNECTING || current == CONNECTED)
            notification->connectionClosed(m_peerId, "ERROR : Peer ICE Closed");
        else if (transition(CLOSED))
            notification->disconnected(m_peerId);
        else
            notification->warning(m_peerId, "WARNING : Peer ICE Closed : Peer is already disconnected");
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- negotiation

void Peer::_call()
{
    // An offer is made only during set-up; a connected peer does not negotiate again through
    // call().
    if (!isState(CONNECTING)) {
        _error(_wrongState(" to do a call"));
        return;
    }
    // Without a connection nothing is done here, since _initialize() has already reported the
    // cause. The finished offer comes back through the create observer to
    // onCreateSessionDescription().
    if (m_peerConnection)
        m_peerConnection->CreateOffer(m_observers->sdpObservers().create, m_constraints.get());
}

void Peer::onSignalingChange(SignalingState state)
{
    _post([state](Peer& peer) { peer._onSignalingChange(state); });
}

void Peer::_onSignalingChange(SignalingState state)
{
    if (state != SignalingState::HaveRemoteOffer)
        return;
    // The answer is a task of its own, so it runs after the present one. The state can change in
    // between, and _answer() checks it again.
    if (isState(CONNECTING))
        _post([](Peer& peer) { peer._answer(); });
    else
        _error("ERROR : Peer is already connected");
}

void Peer::_answer()
{
    const State current = state();
    if (current != CONNECTING && current != CONNECTED) {
        _error(_wrongState(" to create the Answer"));
        return;
    }
    if (m_peerConnection)
        m_peerConnection->CreateAnswer(m_observers->sdpObservers().create, m_constraints.get());
}

// Takes ownership of the description and deletes it after copying. A null description means
// failure, with the reason in the error text.
void Peer::onCreateSessionDescription(SessionDescription* description, const std::string& error)
{
    std::unique_ptr<SessionDescription> copy;
    if (description) {
        // Written out and read back, as the other side will read it.
        copy = SessionDescription::create(description->type(), description->toString());
        delete description;
    }
    // The shared holder keeps the lambda copyable, which a captured unique_ptr would not. The task
    // moves the description out, so it can deliver it once.
    auto shared = std::make_shared<std::unique_ptr<SessionDescription>>(std::move(copy));
    _post([shared, error](Peer& peer) { peer._onCreateSessionDescription(std::move(*shared), error); });
}

void Peer::_onCreateSessionDescription(std::unique_ptr<SessionDescription> description, const std::string& error)
{
    if (!description) {
        _report([&](PeerNotification& notification) {
            notification.connectionFailed(m_peerId, "ERROR : Peer error creating the SessionDescription: " + error);
        });
        return;
    }
    if (!isState(CONNECTING)) {
        _error(_wrongState(" to set the Local SDP"));
        return;
    }
    if (!m_peerConnection)
        return;
    // Both texts are read before release() passes the description to the connection; afterwards it
    // is no longer ours to use.
    const std::string type = description->type();
    const std::string text = description->toString();
    // Set locally before it is sent, so the other side's reply cannot arrive before our own
    // description has been handed over.
    m_peerConnection->SetLocalDescription(m_observers->sdpObservers().set, description.release());
    LOG_INFO << "Call set-up:" << type.c_str() << "sent";
    // Loaded once into a local pointer, so the check and the call see the same value even if
    // setSignaling() runs on another thread meanwhile.
    if (SignalingInterface* signaling = m_signaling.load())
        signaling->sendSDP(m_peerId, type, text);
}

void Peer::_setRemoteSessionDescription(const std::string& type, const std::string& sdp)
{
    if (!isState(CONNECTING)) {
        _error(_wrongState(" to set a SDP Remote"));
        return;
    }
    // Refused before it is parsed: what a call between two hubs sends is a few kilobytes.
    if (sdp.size() > SessionDescription::kMaxRemoteBytes) {
        // Uses the same path as a description the connection rejects, so the owner gets one
        // connectionFailed for either cause. Called directly, as this already runs on the
        // executor.
        _onSetSessionDescription("refused, the description has " + std::to_string(sdp.size()) + " bytes; a call takes at most "
                                 + std::to_string(SessionDescription::kMaxRemoteBytes));
        return;
    }
    LOG_INFO << "Call set-up:" << type.c_str() << "of the other side taken";
    if (m_peerConnection)
        m_peerConnection->SetRemoteDescription(m_observers->sdpObservers().set, SessionDescription::create(type, sdp).release());
}

void Peer::onSetSessionDescription(const std::string& error)
{
    _post([error](Peer& peer) { peer._onSetSessionDescription(error); });
}

// Serves local and remote descriptions alike, because both are set with the same observer; an
// empty error means success. startSenders() is thus called after each successful one, and each
// track it cannot start is reported without ending the call.
void Peer::_onSetSessionDescription(const std::string& error)
{
    if (!error.empty()) {
        LOG_WARN << "Peer" << m_peerId << "cannot take the other side's description:" << error.c_str();
        _report([&](PeerNotification& notification) {
            notification.connectionFailed(m_peerId, "ERROR : Peer error creating the SessionDescription: " + error);
        });
        return;
    }
    // Both descriptions in place: the local tracks go out on the codecs agreed.
    if (m_peerConnection) {
        for (const std::string& failure : m_peerConnection->startSenders())
            _error("ERROR : Peer can not send " + failure);
    }
}

void Peer::onIceCandidate(const IceCandidate& candidate)
{
    _post([candidate](Peer& peer) { peer._sendIce(candidate.sdpMLineIndex, candidate.sdpMid, candidate.candidate); });
}

void Peer::_sendIce(int index, const std::string& mid, const std::string& candidate)
{
    // Candidates can still be found after the connection is up, so CONNECTED is accepted here,
    // unlike for descriptions.
    const State current = state();
    if (current != CONNECTING && current != CONNECTED) {
        _error(_wrongState(" to send the added ICE Candidate to the remote Peer"));
        return;
    }
    if (SignalingInterface* signaling = m_signaling.load())
        signaling->sendICE(m_peerId, index, mid, candidate);
}

void Peer::_addIce(int sdpMLineIndex, const std::string& sdpMid, const std::string& candidate)
{
    // A candidate that comes before the connection exists is dropped without a report, so
    // initialize() has to be posted ahead of addIce().
    if (m_peerConnection)
        m_peerConnection->AddIceCandidate(IceCandidate { sdpMLineIndex, sdpMid, candidate });
}

// ---------------------------------------------------------------- media

bool Peer::_createLocalStreams()
{
    // Not checked for null here, because _initialize() has already done so before calling.
    PeerConnectionFactory* factory = Factory::instance()->peerConnectionFactory();
    bool allCreated = true;
    for (const MediaDescription& media : m_description.media) {
        const std::shared_ptr<LocalMediaStream> stream = factory->CreateLocalMediaStream(media.name());
        bool hasTrack = false;
        // A failed track only clears the result and the loop continues, so the remaining tracks
        // are still tried. The create functions have reported the failure by then.
        for (const TrackDescription& track : media.tracks()) {
            if (track.kind == TrackScreen || track.kind == TrackCamera) {
                const std::shared_ptr<const Constraints> constraints =
                    track.kind == TrackScreen ? CaptureConstraints::instance()->screen() : CaptureConstraints::instance()->camera();
                if (const std::shared_ptr<VideoTrack> created = createVideoTrack(track, constraints.get())) {
                    stream->AddTrack(created);
                    hasTrack = true;
                } else {
                    allCreated = false;
                }
            } else if (track.kind == TrackAudio) {
                if (const std::shared_ptr<AudioTrack> created = createAudioTrack(track, CaptureConstraints::instance()->audio())) {
                    stream->AddTrack(created);
                    hasTrack = true;
                } else {
                    allCreated = false;
                }
            }
        }
        // A stream in which every track failed is not added. That lets _initialize() recognise
        // total failure by an empty list of local streams.
        if (hasTrack)
            m_peerConnection->AddStream(stream);
    }
    return allCreated;
}

// Returns null after reporting which part was missing. It serves the first set-up and also
// _updateVideoDevice(), where null means that the present camera stays.
std::shared_ptr<VideoTrack> Peer::createVideoTrack(const TrackDescription& track, const Constraints* constraints)
{
    PeerConnectionFactory* factory = Factory::instance()->peerConnectionFactory();
    if (!factory) {
        _error("ERROR : Creating Video Track, WebRTCPeerConnectionFactory is NULL");
        return nullptr;
    }
    SourceFactory* sources = Factory::instance()->sourceCache();
    if (!sources) {
        _error("ERROR : Creating Video Track, kvrtc SourceFactory is NULL");
        return nullptr;
    }
    const std::shared_ptr<VideoCapturer> capturer = createCapturer(track.kind);
    if (!capturer) {
        _error("ERROR : Creating Capturer for the MediaStream " + track.name + ", is NULL");
        return nullptr;
    }
    return factory->CreateVideoTrack(track.name, sources->videoSource(capturer, constraints));
}

std::shared_ptr<AudioTrack> Peer::createAudioTrack(const TrackDescription& track, std::shared_ptr<const Constraints> constraints)
{
    PeerConnectionFactory* factory = Factory::instance()->peerConnectionFactory();
    if (!factory) {
        _error("ERROR : Creating Audio Track, WebRTCPeerConnectionFactory is NULL");
        return nullptr;
    }
    return factory->CreateAudioTrack(track.name, factory->CreateAudioSource(std::move(constraints)));
}

// Gives null for any kind but TrackCamera, for a missing factory and when no camera is selected.
// The current device is read at each call, so a track created after the user's choice changed uses
// the new camera.
std::shared_ptr<VideoCapturer> Peer::createCapturer(int kind)
{
    VideoDeviceCapturerFactory* capturers = Factory::instance()->capturerFactory();
    if (kind != TrackCamera || !capturers)
        return nullptr;
    const VideoDevice camera = DeviceManager::instance()->currentVideoDevice();
    if (camera.name().empty())
        return nullptr;
    return capturers->Create(camera.toDevice());
}

// An exact id wins, even in a later stream; otherwise the first video track is used. Asked for
// "camera" with streams holding "v0" and then "camera", it remembers "v0" but returns "camera".
// With "v0" alone it returns "v0", and with no video at all null.
std::shared_ptr<RemoteVideoTrack> Peer::_remoteVideoTrackFor(const std::string& trackId) const
{
    if (!m_peerConnection)
        return nullptr;
    std::shared_ptr<RemoteVideoTrack> first;
    for (const std::shared_ptr<RemoteMediaStream>& stream : m_peerConnection->remote_streams()) {
        if (const std::shared_ptr<RemoteVideoTrack> track = stream->FindVideoTrack(trackId))
            return track;
        if (!first && !stream->GetVideoTracks().empty())
            first = stream->GetVideoTracks().front();
    }
    return first;
}

void Peer::onAddStream(const std::shared_ptr<RemoteMediaStream>& stream)
{
    _post([stream](Peer& peer) { peer._onAddStream(stream); });
}

void Peer::_onAddStream(const std::shared_ptr<RemoteMediaStream>& stream)
{
    if (!isState(CONNECTING)) {
        _error(_wrongState(" to add a remote MediaStream " + stream->label()));
        return;
    }
    for (const std::shared_ptr<RemoteVideoTrack>& track : stream->GetVideoTracks()) {
        _report([&](PeerNotification& notification) { notification.trackAdded(m_peerId, track->id()); });
        // Attaches sinks that were set before the track arrived. Comparing with the lookup's
        // result keeps a sink on one track: if a first stream brings "v0" and "v1" and the sink
        // waits for "camera", the lookup gives "v0" and "v1" is passed over.
        for (const auto& entry : m_remoteSinks) {
            if (_remoteVideoTrackFor(entry.first) == track)
                track->AddOrUpdateSink(entry.second);
        }
    }
    for (const std::shared_ptr<RemoteAudioTrack>& track : stream->GetAudioTracks())
        _report([&](PeerNotification& notification) { notification.audioTrackAdded(m_peerId, track->id()); });
}

void Peer::onRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream)
{
    _post([stream](Peer& peer) { peer._onRemoveStream(stream); });
}

void Peer::_onRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream)
{
    if (!isState(CONNECTING)) {
        _error(_wrongState(" to remove a remote MediaStream " + stream->label()));
        return;
    }
    for (const std::shared_ptr<RemoteVideoTrack>& track : stream->GetVideoTracks()) {
        _report([&](PeerNotification& notification) { notification.trackRemoved(m_peerId, track->id()); });
        // The sinks leave the track but stay in m_remoteSinks, so _onAddStream() can attach them
        // to a stream that comes later.
        for (const auto& entry : m_remoteSinks)
            track->RemoveSink(entry.second);
    }
    for (const std::shared_ptr<RemoteAudioTrack>& track : stream->GetAudioTracks())
        _report([&](PeerNotification& notification) { notification.audioTrackRemoved(m_peerId, track->id()); });
}

void Peer::_setRemoteVideoSink(VideoSinkInterface* sink, const std::string& trackId)
{
    const std::shared_ptr<RemoteVideoTrack> track = _remoteVideoTrackFor(trackId);
    const auto found = m_remoteSinks.find(trackId);
    // The previous sink is detached first, so the track does not go on feeding a sink that this
    // peer has forgotten.
    if (found != m_remoteSinks.end()) {
        if (track)
            track->RemoveSink(found->second);
        m_remoteSinks.erase(found);
    }
    // Stored even when no track exists yet; _onAddStream() connects it when one arrives.
    m_remoteSinks[trackId] = sink;
    if (track)
        track->AddOrUpdateSink(sink);
}

void Peer::_removeRemoteVideoSinks(const std::vector<VideoSinkInterface*>& sinks)
{
    // Taking the entries out of the map keeps _onAddStream() from attaching a removed sink to a
    // later track. erase() returns the next valid iterator, hence no increment in that branch.
    for (auto it = m_remoteSinks.begin(); it != m_remoteSinks.end();) {
        if (std::find(sinks.begin(), sinks.end(), it->second) != sinks.end())
            it = m_remoteSinks.erase(it);
        else
            ++it;
    }
    if (!m_peerConnection)
        return;
    // From every track: a sink may have been given to one track and then to another that came
    // later. A track's removal waits for the frame it is handing over.
    for (const std::shared_ptr<RemoteMediaStream>& stream : m_peerConnection->remote_streams()) {
        for (const std::shared_ptr<RemoteVideoTrack>& track : stream->GetVideoTracks()) {
            for (VideoSinkInterface* sink : sinks)
                track->RemoveSink(sink);
        }
    }
}

// Switches sending or display through the track's enabled flag, with no new negotiation. Local
// tracks carry the names from our description and are matched exactly; remote ones may have other
// ids and get a fallback.
void Peer::_enableTrack(const std::string& trackId, bool enable, bool remote)
{
    const State current = state();
    if (current != CONNECTING && current != CONNECTED) {
        _error(_wrongState(" to enable the Track " + trackId));
        return;
    }
    if (!m_peerConnection)
        return;
    if (remote) {
        const std::vector<std::shared_ptr<RemoteMediaStream>> streams = m_peerConnection->remote_streams();
        if (streams.empty()) {
            _error("ERROR : Peer Error getting all the Local MediaStreams for enabling the track " + trackId);
            return;
        }
        // The other side's tracks by our ids, else its first of the kind.
        const bool audio = trackId == m_description.audioTrack().name;
        for (const std::shared_ptr<RemoteMediaStream>& stream : streams) {
            std::shared_ptr<MediaTrackBase> track = audio ? std::shared_ptr<MediaTrackBase>(stream->FindAudioTrack(trackId))
                                                          : std::shared_ptr<MediaTrackBase>(stream->FindVideoTrack(trackId));
            if (!track && audio && !stream->GetAudioTracks().empty())
                track = stream->GetAudioTracks().front();
            if (!track && !audio && !stream->GetVideoTracks().empty())
                track = stream->GetVideoTracks().front();
            // Stops at the first stream that yields a track. Going on would let the fallback
            // switch unrelated tracks in further streams.
            if (track) {
                track->set_enabled(enable);
                break;
            }
        }
        return;
    }
    const std::vector<std::shared_ptr<LocalMediaStream>> streams = m_peerConnection->local_streams();
    if (streams.empty()) {
        _error("ERROR : Peer Error getting all the Local MediaStreams for enabling the track " + trackId);
        return;
    }
    for (const std::shared_ptr<LocalMediaStream>& stream : streams) {
        if (const std::shared_ptr<VideoTrack> video = stream->FindVideoTrack(trackId))
            video->set_enabled(enable);
        if (const std::shared_ptr<AudioTrack> audio = stream->FindAudioTrack(trackId))
            audio->set_enabled(enable);
    }
}

// Replaces the camera in a running call by giving the existing sender a new track, so no new offer
// is made. A peer without a camera track, connection, sender or local stream is left alone.
void Peer::_updateVideoDevice()
{
    const TrackDescription camera = m_description.cameraTrack();
    if (camera.kind == TrackNone || !m_peerConnection)
        return;
    const std::vector<std::shared_ptr<RtpSender>> senders = m_peerConnection->GetSenders();
    if (senders.empty())
        return;
    const std::vector<std::shared_ptr<LocalMediaStream>> streams = m_peerConnection->local_streams();
    if (streams.empty())
        return;
    // Created before the old track is touched: if the new camera cannot be opened as a track, the
    // function returns and the stream keeps what it had.
    const std::shared_ptr<VideoTrack> track = createVideoTrack(camera, CaptureConstraints::instance()->camera().get());
    if (!track)
        return;
    for (const std::shared_ptr<LocalMediaStream>& stream : streams) {
        const std::shared_ptr<VideoTrack> old = stream->FindVideoTrack(camera.name);
        if (!old)
            continue;
        for (const std::shared_ptr<RtpSender>& sender : senders) {
            // The sender is found by the camera's name. The new track has that same name, so a
            // later change of device or enableCamera() finds it again.
            if (sender->id() == camera.name) {
                sender->SetTrack(track);
                break;
            }
        }
        // The stream is updated as well as the sender, because _enableTrack() looks tracks up in
        // the stream and would otherwise switch the old one.
        stream->RemoveTrack(old);
        stream->AddTrack(track);
        break;
    }
}

// ---------------------------------------------------------------- data channel

void Peer::_createDataChannel()
{
    m_dataChannel = m_peerConnection->CreateDataChannel(m_description.dataChannelLabel, m_dataChannelInit);
    if (!m_dataChannel) {
        // Clearing the flag tells _initialize() not to announce a channel; the call itself
        // continues without one.
        m_description.dataChannel = false;
        return;
    }
    m_dataChannel->RegisterObserver(m_observers->dataChannelObserver());
    // The receiver is optional. It gets the channel first and then the folder from the
    // description.
    if (m_receiver) {
        m_receiver->setDataChannel(m_dataChannel);
        m_receiver->setReceiveFolder(m_description.receiveFolder);
    }
}

void Peer::onDataChannel(const std::shared_ptr<DataChannel>& channel)
{
    _post([channel](Peer& peer) { peer._onDataChannel(channel); });
}

void Peer::_onDataChannel(const std::shared_ptr<DataChannel>& channel)
{
    const State current = state();
    if (current != CONNECTING && current != CONNECTED) {
        _error(_wrongState(" to add a DataChannel " + channel->label()));
        return;
    }
    // A peer keeps one channel. If it already has one, made here or announced earlier, a further
    // one from the other side is ignored without a report.
    if (m_dataChannel)
        return;
    m_dataChannel = channel;
    m_dataChannel->RegisterObserver(m_observers->dataChannelObserver());
    if (m_receiver) {
        m_receiver->setDataChannel(m_dataChannel);
        m_receiver->setReceiveFolder(m_description.receiveFolder);
    }
    _report([&](PeerNotification& notification) { notification.dataChannelAdded(m_peerId, channel->label()); });
}

void Peer::onDataChannelStateChange()
{
    _post([](Peer& peer) {
        if (peer.m_dataChannel && peer.m_receiver)
            peer.m_receiver->onStateChange();
        // Runs on every state change, and _flushData() itself checks for the open state. This is
        // what sends data queued before the channel opened.
        peer._flushData();
    });
}

void Peer::onDataChannelMessage(const DataBuffer& buffer)
{
    // Empty messages are dropped here, before a task is spent on them.
    if (buffer.size() > 0)
        _post([buffer](Peer& peer) { peer._onDataChannelMessage(buffer); });
}

void Peer::_onDataChannelMessage(const DataBuffer& buffer)
{
    // Stricter than most checks in this class: a message that arrives while the peer is still
    // CONNECTING is reported as an error and not delivered.
    if (!isState(CONNECTED)) {
        _error(_wrongState(" to send a Message throw the DataChannel"));
        return;
    }
    if (m_dataChannel && m_receiver && m_dataChannel->state() == DataChannel::kOpen)
        m_receiver->postMessage(buffer);
}

// Everything passes through the queue, which keeps the order. If A and B are sent before the
// channel opens, both wait; once it opens they go out as A, B, and a later C is queued and sent at
// once.
void Peer::_sendData(const DataBuffer& buffer)
{
    m_pendingData.push_back(buffer);
    _flushData();
}

void Peer::_flushData()
{
    // Leaves the queue untouched while there is no open channel, so the data waits for the next
    // state change or the next sendData().
    if (!m_dataChannel || m_dataChannel->state() != DataChannel::kOpen)
        return;
    for (const DataBuffer& buffer : m_pendingData)
        m_dataChannel->Send(buffer);
    m_pendingData.clear();
}

} // namespace kvrtc
