/*
 * Runs one call connection as a GStreamer pipeline around webrtcbin, with a playout branch that
 * starts before the other side sends anything. Local streams become transceivers and senders, and
 * offers, answers and descriptions go through promises whose answers reach the caller's observers.
 * Once signalling is stable, startSenders starts the encoding side; the other side's pads each get
 * a decoding branch as they appear. Stream and sender lists and the mid-to-track map are shared
 * with webrtcbin's threads under m_mutex, while m_closed turns late calls away. Callbacks hold
 * weak references, so none of them keeps the connection alive.
 */
#include "webrtc-sdk/src/peerconnection.h"

// Before Qt's headers, whose "signals" macro GLib's headers must not see.
#include <gst/video/video.h>

#include "webrtc-sdk/src/audiodevicemodule.h"
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/remotevideotail.h"
#include "webrtc-sdk/src/mainloopthread.h"
#include "webrtc-sdk/src/mediatracks.h"
#include "webrtc-sdk/src/remotetracks.h"
#include "webrtc-sdk/src/rtpsender.h"
#include "webrtc-sdk/src/sessiondescription.h"

#include "app/Logging.h"

#include <cstring>

namespace kvrtc {

namespace {

// Raised before use, so the first connection's pipeline is "call-peer-1" and its echo probe
// "kvrtc-echo-1". The number keeps the names of connections in one process apart.
std::atomic<int> s_serial { 0 };

// Packets in sequence after which a stream's jitter buffer lets them through.
constexpr guint kJitterBufferStartPackets = 2;

using Weak = std::weak_ptr<PeerConnection>;

// Has the shape GLib wants for a signal closure's data: it runs when the handler is disconnected,
// so each handler owns its own heap-allocated weak reference.
void forgetWeak(gpointer data, GClosure*)
{
    delete static_cast<Weak*>(data);
}

// The same release in the plain destroy-notify shape that the bus handler, the pad probe and the
// timer take.
void forgetWeakNotify(gpointer data)
{
    delete static_cast<Weak*>(data);
}

// A promise's answer goes to its observer while the connection lives.
template<typename Observer>
struct PromiseContext
{
    // Weak, so that an unanswered promise does not hold the connection.
    Weak connection;
    // Strong, because the caller may let go of its observer while the promise is still open.
    std::shared_ptr<Observer> observer;
    // Filled for a remote description only, whose streams are read once webrtcbin has accepted it;
    // a local one leaves it null.
    std::unique_ptr<SessionDescription> description;
};

// Runs on whichever thread posts the message. Errors and warnings are logged and change no state
// of the connection; other kinds are dropped unread.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
        // A branch came or went: the pipeline's latency is worked out again, off the thread that
        // posted (a streaming thread).
        const auto* self = static_cast<Weak*>(data);
        if (const std::shared_ptr<PeerConnection> connection = self->lock())
            connection->recalculateLatency();
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        // The parse call allocates both values, so they are released here even though only the
        // message is logged.
        GError* error = nullptr;
        gchar* debug = nullptr;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            gst_message_parse_error(message, &error, &debug);
        else
            gst_message_parse_warning(message, &error, &debug);
        LOG_WARN << "Call media:" << GST_MESSAGE_SRC_NAME(message) << (error ? error->message : "");
        g_clear_error(&error);
        g_free(debug);
    }
    // With a drop from a sync handler the bus no longer owns the message, so without this unref
    // each message would leak.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Sees each media buffer arriving from the other side and stamps the time that the receiving
// watchdog compares against. The buffer passes on even when the connection has gone.
GstPadProbeReturn onInboundBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    if (const std::shared_ptr<PeerConnection> connection = static_cast<Weak*>(data)->lock())
        connection->noteInbound();
    return GST_PAD_PROBE_OK;
}

std::string errorOf(const GstStructure* reply)
{
    if (!reply)
        return std::string();
    // The structure hands out a copy of the error, so it is freed after its text has been taken.
    GError* error = nullptr;
    if (!gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr) || !error)
        return std::string();
    std::string text = error->message ? error->message : "unknown error";
    g_error_free(error);
    return text;
}

} // namespace

// Only stores what it gets. The pipeline is made in _build, because that needs shared_from_this,
// which does not work until a shared pointer owns the object.
PeerConnection::PeerConnection(const std::shared_ptr<PeerConnectionObserver>& observer, std::vector<Codec> codecs, MainLoopThread* loop,
                               AudioDeviceModule* audio)
    : m_observer(observer)
    , m_codecs(std::move(codecs))
    , m_loop(loop)
    , m_audio(audio)
{
}

// Returns null when building fails. The half-built object is then dropped here, and its destructor
// stops and releases whatever had been made.
std::shared_ptr<PeerConnection> PeerConnection::create(const RTCConfiguration& configuration, const Constraints* constraints,
                                                       const ProxyInfo* proxy, const std::shared_ptr<PeerConnectionObserver>& observer,
                                                       std::vector<Codec> codecs, MainLoopThread* loop, AudioDeviceModule* audio,
                                                       std::string* error)
{
    std::shared_ptr<PeerConnection> connection(new PeerConnection(observer, std::move(codecs), loop, audio));
    if (!connection->_build(configuration, constraints, proxy, error))
        return nullptr;
    return connection;
}

// Closes without a report, as the observer should hear nothing from an object being destroyed.
// After an earlier Close this only drops the pipeline's last owned reference.
PeerConnection::~PeerConnection()
{
    Close(false);
    if (m_pipeline)
        gst_object_unref(m_pipeline);
}

// The handler id is kept so that Close can disconnect it, which also frees the weak reference
// allocated here.
void PeerConnection::_connect(const char* signal, GCallback callback)
{
    m_handlers.push_back(g_signal_connect_data(m_webrtcbin, signal, callback, new Weak(shared_from_this()), forgetWeak, GConnectFlags(0)));
}

// Order matters: ICE, playout, bus handler and signal handlers are all in place before the
// pipeline is set playing, so no early event is missed. A false return leaves the partial pipeline
// to Close and the destructor.
bool PeerConnection::_build(const RTCConfiguration& configuration, const Constraints*, const ProxyInfo* proxy, std::string* error)
{
    const int serial = ++s_serial;
    m_pipeline = gst_pipeline_new(("call-peer-" + std::to_string(serial)).c_str());
    // A new pipeline carries a floating reference; sinking it makes this object an owner, matched
    // by the unref in the destructor.
    gst_object_ref_sink(m_pipeline);
    m_webrtcbin = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtcbin) {
        *error = "GStreamer has no webrtcbin";
        return false;
    }
    gst_bin_add(GST_BIN(m_pipeline), m_webrtcbin);
    // Max-bundle puts all media on one transport. The latency is in milliseconds and sets how long
    // jitter buffers wait for missing packets.
    g_object_set(m_webrtcbin, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 100u, nullptr);
    _startJitterBuffersEarly();
    if (configuration.relayOnly)
        g_object_set(m_webrtcbin, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);
    // Kept for the watchdog, which starts only when the first media pad appears.
    m_receivingTimeoutMs = configuration.iceConnectionReceivingTimeoutMs;
    if (!_configureIce(configuration, proxy, error))
        return false;
    // Set before the playout is built, which names its probe with it. AddStream hands the same
    // name to every sender, so the microphone's side can find its reference.
    m_echoProbe = "kvrtc-echo-" + std::to_string(serial);
    if (!_buildPlayout(error))
        return false;

    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Handled where posted: nothing else reads this bus.
    gst_bus_set_sync_handler(bus, onBusMessage, new Weak(shared_from_this()), forgetWeakNotify);
    gst_object_unref(bus);
    // The cameras' pipelines run on the system clock: frames taken from them keep their pace.
    GstClock* clock = gst_system_clock_obtain();
    // Forces this clock on the pipeline; otherwise the loudspeaker's sink could be elected to
    // provide one.
    gst_pipeline_use_clock(GST_PIPELINE(m_pipeline), clock);
    gst_object_unref(clock);

    // This and the handlers below run on threads of webrtcbin. Each locks its weak reference for
    // the length of the call, so the connection cannot be destroyed in the middle of it.
    _connect("on-ice-candidate", G_CALLBACK(+[](GstElement*, guint mline, gchar* candidate, gpointer data) {
                 if (const auto connection = static_cast<Weak*>(data)->lock())
                     connection->_onIceCandidate(mline, candidate);
             }));
    _connect("notify::ice-connection-state", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                 if (const auto connection = static_cast<Weak*>(data)->lock())
                     connection->_onIceStateChange();
             }));
    _connect("notify::signaling-state", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                 if (const auto connection = static_cast<Weak*>(data)->lock())
                     connection->_onSignalingStateChange();
             }));
    // Used only to log the moment DTLS is up; the states told to the observer come from the ICE
    // and signalling handlers.
    _connect("notify::connection-state", G_CALLBACK(+[](GObject* webrtcbin, GParamSpec*, gpointer data) {
                 GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
                 g_object_get(webrtcbin, "connection-state", &state, nullptr);
                 const auto connection = static_cast<Weak*>(data)->lock();
                 if (connection && state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED)
                     connection->_markSetUp(connection->m_dtlsConnected, "DTLS connected");
             }));
    _connect("pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                 if (const auto connection = static_cast<Weak*>(data)->lock())
                     connection->_onPadAdded(pad);
             }));
    _connect("on-data-channel", G_CALLBACK(+[](GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
                 if (const auto connection = static_cast<Weak*>(data)->lock())
                     connection->_onDataChannel(channel);
             }));

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = "the call's pipeline does not start";
        return false;
    }
    return true;
}

// Must run before any media flows: the handler it attaches touches only jitter buffers created
// after it.
void PeerConnection::_startJitterBuffersEarly()
{
    // A jitter buffer holds a stream's first packet for its whole latency before it lets anything
    // through, in case an earlier one is still on its way; the first picture of the call waited
    // those 100 ms. It starts instead once a few packets in sequence have come (a key frame is
    // many): later, a missing packet is still waited for up to the latency.
    GstElement* rtpbin = nullptr;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(m_webrtcbin));
    GValue item = G_VALUE_INIT;
    // Stops at the first match, or as soon as the iterator returns anything other than an element.
    while (!rtpbin && gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        // Compares the factory's name, which tells the element's type, not the name of the
        // instance.
        if (factory && std::strcmp(GST_OBJECT_NAME(factory), "rtpbin") == 0)
            rtpbin = GST_ELEMENT(gst_object_ref(element));
        // Drops the reference the iterator put into the value. The rtpbin found above took one of
        // its own, so it outlives this.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    if (!rtpbin) {
        LOG_WARN << "webrtcbin holds no rtpbin: its jitter buffers keep their start-up wait";
        return;
    }
    // The property is looked up first because not every GStreamer release has it, and setting an
    // unknown one makes GLib complain. Where it is absent the buffer keeps its usual start.
    g_signal_connect(rtpbin, "new-jitterbuffer", G_CALLBACK(+[](GstElement*, GstElement* jitterBuffer, guint, guint, gpointer) {
                         if (g_object_class_find_property(G_OBJECT_GET_CLASS(jitterBuffer), "faststart-min-packets"))
                             g_object_set(jitterBuffer, "faststart-min-packets", kJitterBufferStartPackets, nullptr);
                     }),
                     nullptr);
    gst_object_unref(rtpbin);
}

// Builds silence, mixer, conversion, a fixed-rate filter, the optional echo probe and a sink, in
// that order. _onPadAdded later gives each decoded sound its own pad on the mixer. A missing echo
// probe or loudspeaker is tolerated; the lack of any other element fails the build.
bool PeerConnection::_buildPlayout(std::string* error)
{
    // Silence keeps the playout (and with it the echo canceller's reference) running before and
    // between the other side's sounds.
    GstElement* silence = gst_element_factory_make("audiotestsrc", nullptr);
    GstElement* silenceCaps = gst_element_factory_make("capsfilter", nullptr);
    m_mixer = gst_element_factory_make("audiomixer", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* rate = gst_element_factory_make("capsfilter", nullptr);
    GstElement* probe = gst_element_factory_make("webrtcechoprobe", m_echoProbe.c_str());
    if (!silence || !silenceCaps || !m_mixer || !convert || !resample || !rate) {
        // These elements are in no bin yet and still floating: sinking and then dropping the
        // reference frees them.
        for (GstElement* element : { silence, silenceCaps, m_mixer, convert, resample, rate, probe }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        // The mixer was freed in the loop above, so the member must not keep pointing at it.
        m_mixer = nullptr;
        *error = "GStreamer lacks the elements of the call's playout";
        return false;
    }
    if (!probe) {
        LOG_WARN << "No echo canceller: GStreamer has no webrtcechoprobe";
        // Senders created later get this empty name in place of a probe that does not exist.
        m_echoProbe.clear();
    }
    GstElement* sink = m_audio ? m_audio->createPlayoutSink() : nullptr;
    if (sink) {
        gst_object_ref_sink(sink);
        // Going to READY opens the device ahead of time. A busy or missing loudspeaker then shows
        // up here, where a fakesink can replace it, and not as a failed start of the whole
        // pipeline.
        if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
            LOG_WARN << "The loudspeaker cannot be opened; the call plays nothing";
            // An element must be back in the NULL state before its last reference is dropped.
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_object_unref(sink);
            sink = nullptr;
        }
    }
    // Reached with no audio module, no sink from it, or a device that did not open. The playout
    // still runs, but into nothing.
    if (!sink) {
        sink = gst_element_factory_make("fakesink", nullptr);
        gst_object_ref_sink(sink);
    }
    // The other side's sound comes later, behind the jitter buffer: the mixer waits that long for
    // it instead of dropping it as late.
    g_object_set(m_mixer, "latency", guint64(200 * GST_MSECOND), nullptr);
    // Sets the enumeration by its name, so the numeric value need not be known here.
    gst_util_set_object_arg(G_OBJECT(silence), "wave", "silence");
    // A live source produces at the pace of the clock instead of as fast as the mixer would take
    // it.
    g_object_set(silence, "is-live", TRUE, nullptr);
    // One caps object serves both filters, so the silence entering the mixer and the mix leaving
    // the resampler are both 48000 Hz stereo.
    GstCaps* caps = gst_caps_from_string("audio/x-raw, rate=48000, channels=2");
    g_object_set(silenceCaps, "caps", caps, nullptr);
    // The echo canceller wants its reference at the microphone's rate.
    g_object_set(rate, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(m_pipeline), silence, silenceCaps, m_mixer, convert, resample, rate, sink, nullptr);
    // Only the extra reference taken above is given back. The pipeline holds its own, so the sink
    // can still be linked below.
    gst_object_unref(sink);
    bool linked = gst_element_link_many(silence, silenceCaps, m_mixer, convert, resample, rate, nullptr);
    // The probe sits directly before the sink, so the echo canceller's reference is the finished
    // mix as it is played.
    if (probe) {
        gst_bin_add(GST_BIN(m_pipeline), probe);
        linked = linked && gst_element_link_many(rate, probe, sink, nullptr);
    } else {
        linked = linked && gst_element_link(rate, sink);
    }
    if (!linked) {
        *error = "the call's playout cannot be linked";
        return false;
    }
    return true;
}

// Consumes the caller's reference to the caps. The transceiver returned carries a reference that
// the caller must drop, and may be null.
GstWebRTCRTPTransceiver* PeerConnection::_addTransceiver(int kind, GstWebRTCRTPTransceiverDirection direction, GstCaps* caps)
{
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(m_webrtcbin, "add-transceiver", direction, caps, &transceiver);
    gst_caps_unref(caps);
    (void)kind;
    return transceiver;
}

// Refuses a null stream, a closed connection, and a stream already known by pointer or by label.
// Each track gets its own transceiver and sender; encoding does not begin here but in
// startSenders, once a codec is agreed.
bool PeerConnection::AddStream(const std::shared_ptr<LocalMediaStream>& stream)
{
    if (!stream || m_closed)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::shared_ptr<LocalMediaStream>& known : m_localStreams) {
        if (known == stream || known->label() == stream->label())
            return false;
    }
    // Called with m_mutex held, so it appends to m_senders directly; going through a method that
    // locks, such as GetSenders, would deadlock. The transceiver is send-and-receive, so the other
    // side's media of that kind can use it too.
    auto addSender = [this](int kind, const std::string& id) -> std::shared_ptr<RtpSender> {
        GstWebRTCRTPTransceiver* transceiver =
            _addTransceiver(kind, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, offerCaps(codecsOfKind(m_codecs, kind)));
        if (!transceiver)
            return nullptr;
        auto sender = std::make_shared<RtpSender>(kind, id, m_pipeline, m_webrtcbin, transceiver, m_echoProbe);
        gst_object_unref(transceiver);
        m_senders.push_back(sender);
        return sender;
    };
    for (const std::shared_ptr<VideoTrack>& track : stream->GetVideoTracks()) {
        if (const std::shared_ptr<RtpSender> sender = addSender(TrackCamera, track->id()))
            sender->SetTrack(track);
    }
    for (const std::shared_ptr<AudioTrack>& track : stream->GetAudioTracks()) {
        if (const std::shared_ptr<RtpSender> sender = addSender(TrackAudio, track->id()))
            sender->SetTrack(track);
    }
    m_localStreams.push_back(stream);
    return true;
}

// This and the two getters below return copies made under the lock, so callers can walk the list
// while other threads change the original.
std::vector<std::shared_ptr<LocalMediaStream>> PeerConnection::local_streams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localStreams;
}

std::vector<std::shared_ptr<RemoteMediaStream>> PeerConnection::remote_streams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_remoteStreams;
}

// Close and startSenders work on this copy, which keeps the lock free while senders are stopped or
// started.
std::vector<std::shared_ptr<RtpSender>> PeerConnection::GetSenders() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_senders;
}

// Sorts senders into audio and everything else, so asking for TrackCamera finds the first sender
// of any kind other than audio. Returns null if there is none.
std::shared_ptr<RtpSender> PeerConnection::_senderOfKind(int kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::shared_ptr<RtpSender>& sender : m_senders) {
        if ((sender->kind() == TrackAudio) == (kind == TrackAudio))
            return sender;
    }
    return nullptr;
}

// Empty when nothing of that kind is being sent.
std::string PeerConnection::sendingCodec(int kind) const
{
    const std::shared_ptr<RtpSender> sender = _senderOfKind(kind);
    return sender ? sender->codecName() : std::string();
}

// The pointers are borrowed: the relays stay owned by the connection and are destroyed in Close,
// after which the result must not be used.
std::vector<const TurnTcpRelay*> PeerConnection::turnRelays() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<const TurnTcpRelay*> result;
    for (const std::unique_ptr<TurnTcpRelay>& relay : m_relays)
        result.push_back(relay.get());
    return result;
}

void PeerConnection::CreateOffer(const std::shared_ptr<CreateSessionDescriptionObserver>& observer, const Constraints* constraints)
{
    // What the constraints ask to receive and nothing sends gets a receive-only transceiver.
    if (constraints && !m_closed) {
        // For example, with a microphone but no camera, audio already has its transceiver from
        // AddStream. If the constraints ask for video, only video gets a receive-only one here, so
        // the offer has a section for it.
        for (int kind : { TrackAudio, TrackCamera }) {
            if (!_senderOfKind(kind)
                && transceiverDirection(*constraints, kind, false) == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY) {
                GstWebRTCRTPTransceiver* transceiver =
                    _addTransceiver(kind, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, offerCaps(codecsOfKind(m_codecs, kind)));
                if (transceiver)
                    gst_object_unref(transceiver);
            }
        }
    }
    _createDescription(true, observer);
}

// The constraints play no part: the transceivers were matched to the offer in _prepareAnswer, when
// the remote description was set.
void PeerConnection::CreateAnswer(const std::shared_ptr<CreateSessionDescriptionObserver>& observer, const Constraints*)
{
    _createDescription(false, observer);
}

// Answers through the observer: at once when the connection is closed, otherwise from the
// promise's callback on a thread of webrtcbin.
void PeerConnection::_createDescription(bool offer, const std::shared_ptr<CreateSessionDescriptionObserver>& observer)
{
    if (m_closed) {
        observer->OnFailure("the connection is closed");
        return;
    }
    // The offer and the answer come back the same way, under the name of what was made.
    struct Context
    {
        std::weak_ptr<PeerConnection> connection;
        std::shared_ptr<CreateSessionDescriptionObserver> observer;
        // Serves both as the field name looked up in the reply and as the word in the error text.
        // It points to a literal, so it needs no owner.
        const char* kind;
    };
    // Owned by the promise, which deletes it through the notify function when it is itself freed.
    auto* context = new Context { shared_from_this(), observer, offer ? "offer" : "answer" };
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* context = static_cast<Context*>(data);
            const GstStructure* reply = gst_promise_get_reply(promise);
            GstWebRTCSessionDescription* native = nullptr;
            if (reply)
                gst_structure_get(reply, context->kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &native, nullptr);
            const std::shared_ptr<PeerConnection> connection = context->connection.lock();
            // Also taken when the connection went away while webrtcbin was working. Without an
            // error in the reply the text reads, for instance, "no offer was made".
            if (!native || !connection) {
                const std::string error = errorOf(reply);
                context->observer->OnFailure(error.empty() ? std::string("no ") + context->kind + " was made" : error);
            } else {
                std::unique_ptr<SessionDescription> description = SessionDescription::fromNative(native);
                // Has to come before the observer gets the description, since what the observer
                // receives is what will be applied and sent.
                connection->_addMsids(description.get());
                // Ownership passes to the observer with the raw pointer.
                context->observer->OnSuccess(description.release());
            }
            if (native)
                gst_webrtc_session_description_free(native);
        },
        context, [](gpointer data) { delete static_cast<Context*>(data); });
    g_signal_emit_by_name(m_webrtcbin, offer ? "create-offer" : "create-answer", nullptr, promise);
    // Drops only this function's reference; webrtcbin keeps its own until it has replied.
    gst_promise_unref(promise);
}

// Names our stream and track in each audio or video section that sends, so the other side can tell
// which track it is receiving. The first local stream with a track of that kind supplies both
// names: label "cam" and video track "v0" mark the video section with stream "cam", track "v0".
// Runs on the promise's thread, hence the lock.
void PeerConnection::_addMsids(SessionDescription* description) const
{
    if (!description)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (unsigned i = 0; i < description->mediaCount(); ++i) {
        const std::string kind = description->kind(i);
        if ((kind != "audio" && kind != "video") || !description->sends(i))
            continue;
        for (const std::shared_ptr<LocalMediaStream>& stream : m_localStreams) {
            std::string track;
            if (kind == "video" && !stream->GetVideoTracks().empty())
                track = stream->GetVideoTracks().front()->id();
            else if (kind == "audio" && !stream->GetAudioTracks().empty())
                track = stream->GetAudioTracks().front()->id();
            if (!track.empty()) {
                description->addMsid(i, stream->label(), track);
                // One stream per section is enough; going on would add a second msid to it.
                break;
            }
        }
    }
}

// Takes ownership of the description in every case, including the failures. The result arrives
// later through the observer, unless it is refused right here.
void PeerConnection::SetLocalDescription(const std::shared_ptr<SetSessionDescriptionObserver>& observer, SessionDescription* description)
{
    std::unique_ptr<SessionDescription> owned(description);
    if (!owned || m_closed) {
        observer->OnFailure(owned ? "the connection is closed" : "no description");
        return;
    }
    using Context = PromiseContext<SetSessionDescriptionObserver>;
    auto* context = new Context { shared_from_this(), observer, nullptr };
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* context = static_cast<Context*>(data);
            const std::string error = errorOf(gst_promise_get_reply(promise));
            if (error.empty())
                context->observer->OnSuccess();
            else
                context->observer->OnFailure(error);
        },
        context, [](gpointer data) { delete static_cast<Context*>(data); });
    // webrtcbin is given a copy that is freed straight after the signal, so the original can go
    // when this function ends.
    GstWebRTCSessionDescription* native = owned->copyNative();
    g_signal_emit_by_name(m_webrtcbin, "set-local-description", native, promise);
    gst_webrtc_session_description_free(native);
    gst_promise_unref(promise);
}

// Takes ownership of the description. Checks run from cheap to costly, and a refused description
// never reaches webrtcbin. The observer hears of a refusal before this returns, and of webrtcbin's
// verdict later.
void PeerConnection::SetRemoteDescription(const std::shared_ptr<SetSessionDescriptionObserver>& observer, SessionDescription* description)
{
    std::unique_ptr<SessionDescription> owned(description);
    if (!owned) {
        observer->OnFailure("the description does not parse");
        return;
    }
    if (m_closed) {
        observer->OnFailure("the connection is closed");
        return;
    }
    std::string why;
    // The second check runs only if the first passes, so the reason given belongs to the check
    // that failed.
    if (!owned->fitsACall(&why) || !owned->isEncrypted(&why)) {
        observer->OnFailure("refused, " + why);
        return;
    }
    // An offer needs its transceivers and codec preferences ready before webrtcbin sees it, as
    // that is when sections are paired with transceivers. An answer refers to those CreateOffer
    // already used.
    if (owned->nativeType() == GST_WEBRTC_SDP_TYPE_OFFER && !_prepareAnswer(*owned, &why)) {
        observer->OnFailure(why);
        return;
    }
    using Context = PromiseContext<SetSessionDescriptionObserver>;
    // Must come before the context is made, which moves the description away.
    GstWebRTCSessionDescription* native = owned->copyNative();
    auto* context = new Context { shared_from_this(), observer, std::move(owned) };
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* context = static_cast<Context*>(data);
            const std::string error = errorOf(gst_promise_get_reply(promise));
            if (!error.empty()) {
                // A refused description announces no streams and is not remembered for
                // startSenders.
                context->observer->OnFailure(error);
                return;
            }
            // The other side's streams are known before the success is told, as the original
            // engine announced them.
            if (const std::shared_ptr<PeerConnection> connection = context->connection.lock())
                connection->_afterRemoteDescription(*context->description);
            context->observer->OnSuccess();
        },
        context, [](gpointer data) { delete static_cast<Context*>(data); });
    g_signal_emit_by_name(m_webrtcbin, "set-remote-description", native, promise);
    gst_webrtc_session_description_free(native);
    gst_promise_unref(promise);
}

// Pairs each usable section of the offer with a transceiver and limits that transceiver to codecs
// both sides have. A section without a common codec is left out and does not fail the offer by
// itself.
bool PeerConnection::_prepareAnswer(const SessionDescription& offer, std::string* error)
{
    GArray* transceivers = nullptr;
    g_signal_emit_by_name(m_webrtcbin, "get-transceivers", &transceivers);
    // A transceiver is taken off this list once chosen, so two sections of the same kind cannot
    // share one.
    std::vector<GstWebRTCRTPTransceiver*> unused;
    for (guint i = 0; transceivers && i < transceivers->len; ++i)
        unused.push_back(g_array_index(transceivers, GstWebRTCRTPTransceiver*, i));
    bool anyMedia = false;
    for (unsigned i = 0; i < offer.mediaCount(); ++i) {
        const std::string name = offer.kind(i);
        // Data sections need no transceiver, and a section the other side has already rejected
        // needs no answer in kind.
        if ((name != "audio" && name != "video") || offer.rejected(i))
            continue;
        const int kind = name == "audio" ? TrackAudio : TrackCamera;
        const std::vector<NegotiatedCodec> supported = supportedCodecs(offer.media(i), codecsOfKind(m_codecs, kind));
        if (supported.empty()) {
            LOG_WARN << "The other side offers no" << name.c_str() << "codec of ours; that section is refused";
            continue;
        }
        anyMedia = true;
        GstWebRTCRTPTransceiver* chosen = nullptr;
        for (auto it = unused.begin(); it != unused.end(); ++it) {
            GstWebRTCKind transceiverKind = GST_WEBRTC_KIND_UNKNOWN;
            g_object_get(*it, "kind", &transceiverKind, nullptr);
            const bool audio = transceiverKind == GST_WEBRTC_KIND_AUDIO;
            gchar* mid = nullptr;
            g_object_get(*it, "mid", &mid, nullptr);
            // Free means not yet tied to any section, or tied to this very one. Compared before
            // the string is released.
            const bool free = !mid || offer.mid(i) == mid;
            g_free(mid);
            // A transceiver whose kind is still unknown fits either sort; otherwise audio must
            // meet audio and video must meet video.
            if ((transceiverKind == GST_WEBRTC_KIND_UNKNOWN || audio == (kind == TrackAudio)) && free) {
                chosen = *it;
                unused.erase(it);
                break;
            }
        }
        // A transceiver found keeps its direction, so a local track can be sent in the answer; one
        // added here only receives. _addTransceiver consumes a caps reference, hence the extra one
        // passed to it, and ours is dropped after both branches.
        GstCaps* caps = answerCaps(supported);
        if (chosen)
            g_object_set(chosen, "codec-preferences", caps, nullptr);
        else if (GstWebRTCRTPTransceiver* added = _addTransceiver(kind, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, gst_caps_ref(caps)))
            gst_object_unref(added);
        gst_caps_unref(caps);
    }
    if (transceivers)
        g_array_unref(transceivers);
    // An offer with one audio section of unknown codecs fails here. The same offer with an
    // "application" section passes, as a data channel can still be made, and so does an offer with
    // no sections.
    if (!anyMedia && offer.mediaCount() > 0) {
        bool data = false;
        for (unsigned i = 0; i < offer.mediaCount(); ++i)
            data = data || offer.kind(i) == "application";
        if (!data) {
            *error = "the offer holds no codec of ours";
            return false;
        }
    }
    return true;
}

// Creates the track objects for sections in which the other side sends, and records which track
// belongs to which mid so that _onPadAdded can find it when media arrives.
void PeerConnection::_afterRemoteDescription(const SessionDescription& description)
{
    // Collected under the lock and announced after it is released: an observer that calls
    // remote_streams would otherwise deadlock. By then each new stream also holds all its tracks
    // from this description.
    std::vector<std::shared_ptr<RemoteMediaStream>> added;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A copy made through the text, because the one passed in belongs to the promise's context
        // and dies with it.
        m_remoteDescription = SessionDescription::create(description.type(), description.toString());
        for (unsigned i = 0; i < description.mediaCount(); ++i) {
            const std::string kind = description.kind(i);
            const std::string mid = description.mid(i);
            // A mid already in the map is passed over, so applying a description again does not
            // double its tracks.
            if ((kind != "audio" && kind != "video") || !description.sends(i) || m_remoteTrackOfMid.count(mid))
                continue;
            std::string streamId;
            std::string trackId;
            // A section with mid "1" and no msid becomes track "1" of stream "default". Sections
            // naming the same stream are gathered into one object and announced once.
            if (!description.msid(i, &streamId, &trackId) || streamId == "-")
                streamId = "default";
            if (trackId.empty())
                trackId = mid;
            m_remoteTrackOfMid[mid] = { streamId, trackId };
            std::shared_ptr<RemoteMediaStream> stream;
            for (const std::shared_ptr<RemoteMediaStream>& known : m_remoteStreams) {
                if (known->label() == streamId)
                    stream = known;
            }
            if (!stream) {
                stream = std::make_shared<RemoteMediaStream>(streamId);
                m_remoteStreams.push_back(stream);
                added.push_back(stream);
            }
            if (kind == "video")
                stream->AddTrack(std::make_shared<RemoteVideoTrack>(trackId, mid));
            else
                stream->AddTrack(std::make_shared<RemoteAudioTrack>(trackId, mid));
        }
    }
    for (const std::shared_ptr<RemoteMediaStream>& stream : added)
        m_observer->OnAddStream(stream);
}

// Starts the senders that negotiation has made possible and returns one text for each that failed.
// An empty result can also mean it was too early: signalling not stable, or a description still
// missing. It can be called again, as senders already started are skipped.
std::vector<std::string> PeerConnection::startSenders()
{
    std::vector<std::string> errors;
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_CLOSED;
    g_object_get(m_webrtcbin, "signaling-state", &state, nullptr);
    if (m_closed || state != GST_WEBRTC_SIGNALING_STATE_STABLE)
        return errors;
    std::unique_ptr<SessionDescription> remote;
    std::unique_ptr<SessionDescription> local;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Parsed afresh into a private copy, so the lock need not be held while the senders start.
        if (m_remoteDescription)
            remote = SessionDescription::create(m_remoteDescription->type(), m_remoteDescription->toString());
    }
    GstWebRTCSessionDescription* native = nullptr;
    g_object_get(m_webrtcbin, "local-description", &native, nullptr);
    local = SessionDescription::fromNative(native);
    if (native)
        gst_webrtc_session_description_free(native);
    if (!remote || !local)
        return errors;
    for (const std::shared_ptr<RtpSender>& sender : GetSenders()) {
        if (sender->isStarted())
            continue;
        gchar* mid = nullptr;
        // This value marks a transceiver that has no section index yet.
        guint mline = G_MAXUINT;
        g_object_get(sender->transceiver(), "mid", &mid, "mlineindex", &mline, nullptr);
        // The mid is tried first and the transceiver's own section index second. With no mid and
        // index 1, section 1 is used.
        int index = mid ? remote->indexOfMid(mid) : -1;
        g_free(mid);
        if (index < 0 && mline != G_MAXUINT)
            index = int(mline);
        // The same index serves both descriptions, since an answer lists its sections in the order
        // of the offer. Sending needs the other side to have accepted the section and our own side
        // to send in it.
        if (index < 0 || remote->rejected(unsigned(index)) || !local->sends(unsigned(index)))
            continue;
        const int kind = sender->kind() == TrackAudio ? TrackAudio : TrackCamera;
        // Matched against the remote description, so the payload number given to the sender is the
        // one the other side expects. The first match is used.
        const std::vector<NegotiatedCodec> codecs = supportedCodecs(remote->media(unsigned(index)), codecsOfKind(m_codecs, kind));
        std::string error;
        if (codecs.empty())
            error = "no codec was agreed";
        else if (sender->start(codecs.front().codec, codecs.front().payloadType, &error))
            continue;
        // Reached only on failure, since a successful start continues the loop. A track "v0" would
        // give "v0: no codec was agreed".
        errors.push_back(sender->id() + ": " + error);
    }
    return errors;
}

// Returns null on a closed connection or when webrtcbin makes no channel.
std::shared_ptr<DataChannel> PeerConnection::CreateDataChannel(const std::string& label, const DataChannelInit& init)
{
    if (m_closed)
        return nullptr;
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(init.ordered), "negotiated", G_TYPE_BOOLEAN,
                                              gboolean(init.negotiated), nullptr);
    // A negative number means not set: the option is then left out and webrtcbin's default
    // applies. Zero is a real value and is passed on.
    if (init.maxRetransmitTime >= 0)
        gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT, init.maxRetransmitTime, nullptr);
    if (init.maxRetransmits >= 0)
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, init.maxRetransmits, nullptr);
    if (!init.protocol.empty())
        gst_structure_set(options, "protocol", G_TYPE_STRING, init.protocol.c_str(), nullptr);
    if (init.id >= 0)
        gst_structure_set(options, "id", G_TYPE_INT, init.id, nullptr);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(m_webrtcbin, "create-data-channel", label.c_str(), options, &channel);
    gst_structure_free(options);
    if (!channel)
        return nullptr;
    std::shared_ptr<DataChannel> wrapped = DataChannel::wrap(channel);
    // The signal returned a reference of our own, which is not needed once the wrapper has been
    // made.
    g_object_unref(channel);
    return wrapped;
}

void PeerConnection::_onDataChannel(GstWebRTCDataChannel* channel)
{
    if (!m_closed && channel)
        m_observer->OnDataChannel(DataChannel::wrap(channel));
}

void PeerConnection::_onSignalingStateChange()
{
    if (m_closed)
        return;
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_STABLE;
    g_object_get(m_webrtcbin, "signaling-state", &state, nullptr);
    // Indexed by GStreamer's own numbering, so the order here must follow it: 2, have-local-offer,
    // picks the third entry. A value beyond the table is not reported.
    static const SignalingState kStates[] = { SignalingState::Stable,         SignalingState::Closed,
                                              SignalingState::HaveLocalOffer, SignalingState::HaveRemoteOffer,
                                              SignalingState::HaveLocalPranswer, SignalingState::HaveRemotePranswer };
    if (unsigned(state) < sizeof(kStates) / sizeof(kStates[0]))
        m_observer->OnSignalingChange(kStates[state]);
}

// Can be called from a streaming thread, which must not do this work itself, so it is posted to
// the main loop.
void PeerConnection::recalculateLatency()
{
    if (!m_loop || m_closed)
        return;
    // The task holds the pipeline and not the connection, so it can still run after the connection
    // has gone. It drops the reference when done.
    GstElement* pipeline = GST_ELEMENT(gst_object_ref(m_pipeline));
    m_loop->post([pipeline] {
        gst_bin_recalculate_latency(GST_BIN(pipeline));
        gst_object_unref(pipeline);
    });
}

// In microseconds on the monotonic clock, so changes to the system's time do not disturb the
// watchdog.
void PeerConnection::noteInbound()
{
    m_lastInbound = g_get_monotonic_time();
}

// Reports a connection as lost when media stops arriving, and as back when it resumes. Runs on the
// loop, posted there by each new pad; only the first call starts the timer, and a time-out of zero
// or less turns the watch off.
void PeerConnection::_watchReceiving()
{
    if (m_watchdog || !m_loop || m_receivingTimeoutMs <= 0)
        return;
    // Starts the count from now, so the first check does not find an old time and report a loss at
    // once.
    m_lastInbound = g_get_monotonic_time();
    // Checked four times a second, so a loss is noticed up to about 250 ms late: a time-out of
    // 5000 ms is reported some 5000 to 5250 ms after the last buffer.
    GSource* source = g_timeout_source_new(250);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            const std::shared_ptr<PeerConnection> self = static_cast<Weak*>(data)->lock();
            // Removing the source also frees its weak reference.
            if (!self || self->m_closed)
                return G_SOURCE_REMOVE;
            // The time-out is in milliseconds and the clock in microseconds; widening before
            // multiplying avoids overflow. The exchanges below report a change once and not at
            // every tick.
            const bool silent = g_get_monotonic_time() - self->m_lastInbound > gint64(self->m_receivingTimeoutMs) * 1000;
            // Nothing heard for the receiving time-out: disconnected, until something comes again.
            if (silent && !self->m_receivingLost.exchange(true))
                self->_report(IceConnectionState::Disconnected);
            else if (!silent && self->m_receivingLost.exchange(false))
                self->_report(IceConnectionState::Connected);
            return G_SOURCE_CONTINUE;
        },
        new Weak(shared_from_this()), forgetWeakNotify);
    // The member keeps the reference from creation, which Close gives back; attaching takes a
    // separate one for the loop.
    m_watchdog = source;
    g_source_attach(source, m_loop->context());
}

// Gives a new incoming stream its decoding branch: a video tail bound to its track, a decoder into
// the mixer for sound, or a sink that throws the data away. Runs on a thread of webrtcbin.
void PeerConnection::_onPadAdded(GstPad* pad)
{
    // webrtcbin also adds sink pads, for what we send; those are not for this function.
    if (m_closed || GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // The pad may have no fixed caps yet; what it could carry then has to do.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const char* encoding = structure ? gst_structure_get_string(structure, "encoding-name") : nullptr;
    const char* media = structure ? gst_structure_get_string(structure, "media") : nullptr;
    const Codec* codec = encoding ? findCodec(m_codecs, encoding) : nullptr;
    const bool audio = media && std::strcmp(media, "audio") == 0;

    GstWebRTCRTPTransceiver* transceiver = nullptr;
    // Looked up first, as the pad is not bound to have this property; without it the track is
    // chosen by kind alone.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver"))
        g_object_get(pad, "transceiver", &transceiver, nullptr);
    gchar* mid = nullptr;
    if (transceiver) {
        g_object_get(transceiver, "mid", &mid, nullptr);
        gst_object_unref(transceiver);
    }
    std::shared_ptr<RemoteVideoTrack> videoTrack;
    std::shared_ptr<RemoteAudioTrack> audioTrack;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = mid ? m_remoteTrackOfMid.find(mid) : m_remoteTrackOfMid.end();
        for (const std::shared_ptr<RemoteMediaStream>& stream : m_remoteStreams) {
            if (found == m_remoteTrackOfMid.end() || stream->label() != found->second.first)
                continue;
            videoTrack = stream->FindVideoTrack(found->second.second);
            audioTrack = stream->FindAudioTrack(found->second.second);
        }
        // Without a mid to go by: the other side's first track of the kind.
        for (const std::shared_ptr<RemoteMediaStream>& stream : m_remoteStreams) {
            // Also used when the mid is known but names no track of the kind. Both tracks may end
            // up filled for one pad; the pad's media type decides below which one is used.
            if (!videoTrack && !stream->GetVideoTracks().empty())
                videoTrack = stream->GetVideoTracks().front();
            if (!audioTrack && !stream->GetAudioTracks().empty())
                audioTrack = stream->GetAudioTracks().front();
        }
    }
    g_free(mid);

    const bool video = codec && !audio && videoTrack;
    std::string description = "queue ! ";
    // An unknown codec or a missing track still gets a sink, as data pushed into an unlinked pad
    // would end in a streaming error. Without sync and async it neither waits for the clock nor
    // holds up the pipeline's state change.
    if (!codec || (audio ? !audioTrack : !videoTrack))
        description += "fakesink sync=false async=false";
    else if (audio)
        description += std::string(codec->decoder) + " ! audioconvert ! audioresample";
    GError* error = nullptr;
    GstElement* chain = video ? makeRemoteVideoTail(codec->decoder, videoTrack, &error)
                              : gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (caps)
        gst_caps_unref(caps);
    if (!chain) {
        LOG_WARN << "The other side's" << (encoding ? encoding : "media") << "cannot be decoded:" << (error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    gst_bin_add(GST_BIN(m_pipeline), chain);
    if (codec && audio && audioTrack) {
        // Each sound gets its own mixer pad, so several play together and each is muted
        // separately. The branch is linked to the mixer before it starts and before data can reach
        // it.
        GstPad* mixerPad = gst_element_request_pad_simple(m_mixer, "sink_%u");
        GstPad* chainSource = gst_element_get_static_pad(chain, "src");
        gst_pad_link(chainSource, mixerPad);
        gst_object_unref(chainSource);
        // The mute follows the track; the observer keeps the pad until it is replaced.
        std::shared_ptr<GstPad> held(mixerPad, [](GstPad* p) { gst_object_unref(p); });
        // A muted pad still takes its data, so the stream keeps flowing and sound returns as soon
        // as the track is enabled.
        audioTrack->setEnabledObserver([held](bool enabled) { g_object_set(held.get(), "mute", gboolean(!enabled), nullptr); });
    }
    if (!audio && videoTrack)
        _markSetUp(m_videoReceived, "first video of the other side received");
    // The branch must be running before webrtcbin's pad is linked to it, or the first buffers
    // would meet an inactive element and be refused.
    gst_element_sync_state_with_parent(chain);
    GstPad* chainSink = gst_element_get_static_pad(chain, "sink");
    if (GST_PAD_LINK_FAILED(gst_pad_link(pad, chainSink)))
        LOG_WARN << "The other side's" << (encoding ? encoding : "media") << "cannot be linked to its decoder";
    gst_object_unref(chainSink);
    // Placed on webrtcbin's own pad, ahead of any decoder, so streams that are thrown away count
    // as a sign of life too.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onInboundBuffer, new Weak(shared_from_this()), forgetWeakNotify);
    noteInbound();
    // The watchdog is set up on the loop's thread, and the weak reference lets the task do nothing
    // if the connection has gone by then.
    if (m_loop)
        m_loop->post([weak = Weak(shared_from_this())] {
            if (const auto self = weak.lock())
                self->_watchReceiving();
        });
}

// The exchange lets only the first caller through, so each stage is logged once even if several
// threads reach it together.
void PeerConnection::_markSetUp(std::atomic<bool>& reached, const char* stage)
{
    if (!reached.exchange(true))
        LOG_INFO << "Call set-up:" << stage;
}

// Stops in a fixed order: the watchdog, webrtcbin's handlers, the senders, the TURN allocations,
// the pipeline, and last the relays. It waits for streaming threads to end, so it must not be
// called from one of them.
void PeerConnection::Close(bool report)
{
    // The flag is set before anything is taken apart, so callbacks already under way see it. A
    // second call does nothing, and neither does one on a connection that never got its webrtcbin.
    if (m_closed.exchange(true) || !m_webrtcbin)
        return;
    if (m_watchdog) {
        GSource* watchdog = m_watchdog;
        m_watchdog = nullptr;
        // Destroying detaches the timer from the loop; the unref then gives back the member's own
        // reference.
        g_source_destroy(watchdog);
        g_source_unref(watchdog);
    }
    // No more callbacks from webrtcbin; their closures go with their handlers.
    for (gulong handler : m_handlers)
        g_signal_handler_disconnect(m_webrtcbin, handler);
    m_handlers.clear();
    for (const std::shared_ptr<RtpSender>& sender : GetSenders())
        sender->stop();
    // Comes while the pipeline is still running, before the next line takes its transports down.
    _releaseTurnAllocations();
    // Returns once the streaming threads have stopped, so the branches push no more buffers after
    // this.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Removing the handler also frees the weak reference it was given.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    std::vector<std::unique_ptr<TurnTcpRelay>> relays;
    std::vector<std::shared_ptr<RemoteMediaStream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moved out under the lock but destroyed outside it, and only now that the pipeline no
        // longer uses them.
        relays = std::move(m_relays);
        streams = m_remoteStreams;
    }
    relays.clear();
    for (const std::shared_ptr<RemoteMediaStream>& stream : streams) {
        // These observers hold mixer pads. A track may outlive the connection in someone else's
        // hands, so they are cleared here to let the pads go.
        for (const std::shared_ptr<RemoteAudioTrack>& track : stream->GetAudioTracks())
            track->setEnabledObserver({});
    }
    // Recorded even when nothing is reported, as in the destructor.
    m_iceState = IceConnectionState::Closed;
    // webrtcbin reports no close of its own once stopped: it is told here.
    if (report)
        m_observer->OnIceConnectionChange(IceConnectionState::Closed);
}

} // namespace kvrtc
