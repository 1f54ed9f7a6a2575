#pragma once

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

// One message of a data channel: its bytes and whether it came as binary (else as text).
struct DataBuffer
{
    DataBuffer() = default;
    DataBuffer(std::vector<uint8_t> bytes, bool isBinary)
        : data(std::move(bytes))
        , binary(isBinary)
    {
    }
    size_t size() const { return data.size(); }

    std::vector<uint8_t> data;
    bool binary = true;
};

// What hears a data channel: its state changes and its messages, on webrtcbin's threads.
class DataChannelObserverInterface
{
public:
    virtual ~DataChannelObserverInterface() = default;
    virtual void OnStateChange() = 0;
    virtual void OnMessage(const DataBuffer& buffer) = 0;
};

// The options of a new channel: ordered and without retransmission limits by default, that is
// reliable (SCTP carries every data channel).
struct DataChannelInit
{
    bool ordered = true;
    int maxRetransmitTime = -1;
    int maxRetransmits = -1;
    std::string protocol;
    bool negotiated = false;
    int id = -1;
};

// One SCTP data channel of webrtcbin. Its signals hold only a weak reference to it, so a
// message that arrives while it goes away reaches nobody.
class DataChannel : public std::enable_shared_from_this<DataChannel>
{
public:
    enum DataState { kConnecting, kOpen, kClosing, kClosed };

    // Takes a reference to the channel.
    static std::shared_ptr<DataChannel> wrap(GstWebRTCDataChannel* channel);
    ~DataChannel();
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    std::string label() const;
    DataState state() const;
    void RegisterObserver(const std::shared_ptr<DataChannelObserverInterface>& observer);
    void UnregisterObserver();
    // False when the channel is not open.
    bool Send(const DataBuffer& buffer);
    void Close();

private:
    explicit DataChannel(GstWebRTCDataChannel* channel);
    void _connect();
    std::shared_ptr<DataChannelObserverInterface> _observer() const;
    static void _onStateChange(GObject*, GParamSpec*, gpointer self);
    static void _onData(GstWebRTCDataChannel*, GBytes* bytes, gpointer self);
    static void _onString(GstWebRTCDataChannel*, const gchar* text, gpointer self);

    GstWebRTCDataChannel* m_channel;
    mutable std::mutex m_mutex;
    std::shared_ptr<DataChannelObserverInterface> m_observer;
};

} // namespace kvrtc
