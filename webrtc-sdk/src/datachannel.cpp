/*
 * Wraps a webrtcbin data channel in a C++ object that sends messages and passes state changes and
 * incoming messages to one observer. wrap() is the way in: it constructs the object and then
 * connects three GObject signals, each carrying its own heap-allocated weak pointer. A signal
 * callback locks that pointer, copies the observer under the mutex and calls it with the mutex
 * released. The wrapper holds its own reference to the channel from construction to destruction.
 */
#include "webrtc-sdk/src/datachannel.h"

#include <cstring>

namespace kvrtc {

namespace {

// The result is null once the last shared owner has gone; otherwise it keeps the wrapper alive
// until the callback returns.
std::shared_ptr<DataChannel> lock(gpointer data)
{
    return static_cast<std::weak_ptr<DataChannel>*>(data)->lock();
}

// GLib calls this when a handler's closure is done with its data, which frees the weak pointer
// allocated for that handler in _connect().
void forget(gpointer data, GClosure*)
{
    delete static_cast<std::weak_ptr<DataChannel>*>(data);
}

} // namespace

std::shared_ptr<DataChannel> DataChannel::wrap(GstWebRTCDataChannel* channel)
{
    if (!channel)
        return nullptr;
    // Connecting is a separate step because shared_from_this() works only after a shared_ptr owns
    // the object; called in the constructor it would throw. The constructor is private, which
    // rules out make_shared.
    std::shared_ptr<DataChannel> wrapped(new DataChannel(channel));
    wrapped->_connect();
    return wrapped;
}

DataChannel::DataChannel(GstWebRTCDataChannel* channel)
    : m_channel(GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel)))
{
}

DataChannel::~DataChannel()
{
    // Handlers are matched by callback, since their data pointers were not kept. Disconnecting
    // comes before the unref, while the channel is certain to exist.
    g_signal_handlers_disconnect_matched(m_channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(&DataChannel::_onStateChange), nullptr);
    g_signal_handlers_disconnect_matched(m_channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(&DataChannel::_onData), nullptr);
    g_signal_handlers_disconnect_matched(m_channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(&DataChannel::_onString), nullptr);
    g_object_unref(m_channel);
}

void DataChannel::_connect()
{
    // Every handler needs a weak pointer of its own: forget() deletes one per closure, so a shared
    // one would be freed three times.
    const std::weak_ptr<DataChannel> self = shared_from_this();
    g_signal_connect_data(m_channel, "notify::ready-state", G_CALLBACK(&DataChannel::_onStateChange), new std::weak_ptr<DataChannel>(self),
                          forget, GConnectFlags(0));
    g_signal_connect_data(m_channel, "on-message-data", G_CALLBACK(&DataChannel::_onData), new std::weak_ptr<DataChannel>(self), forget,
                          GConnectFlags(0));
    g_signal_connect_data(m_channel, "on-message-string", G_CALLBACK(&DataChannel::_onString), new std::weak_ptr<DataChannel>(self), forget,
                          GConnectFlags(0));
}

std::string DataChannel::label() const
{
    gchar* label = nullptr;
    // g_object_get returns a copy of the string, which has to be freed here; a null label becomes
    // an empty one.
    g_object_get(m_channel, "label", &label, nullptr);
    std::string result = label ? label : "";
    g_free(label);
    return result;
}

DataChannel::DataState DataChannel::state() const
{
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(m_channel, "ready-state", &state, nullptr);
    switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN:
        return kOpen;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING:
        return kClosing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED:
        return kClosed;
    // States other than open, closing and closed count as connecting, so Send() refuses in them
    // too.
    default:
        return kConnecting;
    }
}

void DataChannel::RegisterObserver(const std::shared_ptr<DataChannelObserverInterface>& observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer = observer;
}

void DataChannel::UnregisterObserver()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer.reset();
}

std::shared_ptr<DataChannelObserverInterface> DataChannel::_observer() const
{
    // The observer is returned as a copy so that it is called without the lock. It may then
    // unregister itself from inside a callback without deadlock, and it stays alive until that
    // call ends.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_observer;
}

// True means the message was handed to the channel while it was open, not that the other side
// received it.
bool DataChannel::Send(const DataBuffer& buffer)
{
    if (state() != kOpen)
        return false;
    if (buffer.binary) {
        GBytes* bytes = g_bytes_new(buffer.data.data(), buffer.data.size());
        g_signal_emit_by_name(m_channel, "send-data", bytes);
        g_bytes_unref(bytes);
    } else {
        // The buffer has no terminator, so a string is built to supply one. The text goes out as a
        // C string and therefore ends at its first zero byte.
        const std::string text(buffer.data.begin(), buffer.data.end());
        g_signal_emit_by_name(m_channel, "send-string", text.c_str());
    }
    return true;
}

void DataChannel::Close()
{
    g_signal_emit_by_name(m_channel, "close");
}

void DataChannel::_onStateChange(GObject*, GParamSpec*, gpointer data)
{
    if (const std::shared_ptr<DataChannel> self = lock(data)) {
        // The new state is not passed along; an observer that needs it asks state().
        if (const std::shared_ptr<DataChannelObserverInterface> observer = self->_observer())
            observer->OnStateChange();
    }
}

void DataChannel::_onData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data)
{
    const std::shared_ptr<DataChannel> self = lock(data);
    const std::shared_ptr<DataChannelObserverInterface> observer = self ? self->_observer() : nullptr;
    if (!observer || !bytes)
        return;
    gsize size = 0;
    // For an empty message the pointer may be null with size 0; the range is then empty and the
    // observer gets a buffer without bytes.
    const auto* begin = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
    observer->OnMessage(DataBuffer(std::vector<uint8_t>(begin, begin + size), true));
}

void DataChannel::_onString(GstWebRTCDataChannel*, const gchar* text, gpointer data)
{
    const std::shared_ptr<DataChannel> self = lock(data);
    const std::shared_ptr<DataChannelObserverInterface> observer = self ? self->_observer() : nullptr;
    if (!observer || !text)
        return;
    // The terminator is left out: "hi" arrives as two bytes, marked as text.
    observer->OnMessage(DataBuffer(std::vector<uint8_t>(text, text + std::strlen(text)), false));
}

} // namespace kvrtc
