#pragma once

#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/videosink.h"

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

// A capture format: size, frame interval in nanoseconds and FourCC (kAnyFourCC: any).
struct VideoFormat
{
    int width = 0;
    int height = 0;
    int64_t interval = 0;
    uint32_t fourcc = kAnyFourCC;

    // 1 000 000 000 / fps nanoseconds; 100 000 for 0 fps, the original engine's rule.
    static int64_t FpsToInterval(int fps) { return fps > 0 ? 1000000000LL / fps : 100000; }
    // 0 for the "0 fps" interval.
    int framesPerSecond() const { return interval > 100000 ? int((1000000000LL + interval / 2) / interval) : 0; }
    static VideoFormat of(const VideoCaptureCapability& capability);

    bool operator==(const VideoFormat& other) const
    {
        return width == other.width && height == other.height && interval == other.interval && fourcc == other.fourcc;
    }
};

// One camera's capture: a pipeline of the device's source, a conversion to I420 within the
// capture limits, and a tee from which every user takes a branch. Preview sinks are branches of
// their own (a leaky queue and an appsink, so a slow sink never holds the camera back); a call
// takes the tee with addBranch, for example "queue ! proxysink" whose proxysrc sits in the call's
// webrtcbin pipeline. Restarting in another format keeps every branch.
//
// Thread-safe; Start and Stop block until the pipeline runs or has stopped.
class VideoCapturer
{
public:
    VideoCapturer() = default;
    ~VideoCapturer();
    VideoCapturer(const VideoCapturer&) = delete;
    VideoCapturer& operator=(const VideoCapturer&) = delete;

    // Makes the device's source element; false when the device gives none.
    bool Init(GstDevice* device, const std::string& id, const std::string& name);
    std::string GetId() const { return m_id; }
    std::string name() const { return m_name; }
    // The device's capture modes, as its caps list them.
    const std::vector<VideoCaptureCapability>& capabilities() const { return m_capabilities; }
    // The mode to capture in for these limits: the largest picture within them, at the lowest
    // frame rate that reaches the limit (else the highest), the better pixel format at a tie. A
    // zero size when no mode fits: the conversion then scales what the camera gives.
    static VideoFormat chooseFormat(const std::vector<VideoCaptureCapability>& capabilities, const CaptureLimits& limits);

    // Captures in format (exactly that size and rate, or anything the camera offers for a zero
    // size) and converts the picture to within limits. True once the first frame has passed the
    // tee; false, stopped, on an error or when no frame comes within the start time-out.
    bool Start(const VideoFormat& format, const CaptureLimits& limits);
    // Exactly the format, with nothing scaled.
    bool Start(const VideoFormat& format);
    // Starts again in exactly the new format; when that fails, goes on in the format and limits it
    // had (if it ran) and answers false.
    bool Restart(const VideoFormat& format);
    void Stop();
    bool IsRunning() const;
    VideoFormat GetCaptureFormat() const;
    // The format the first frame after the last start came in (its caps), for tests and logs.
    std::string negotiatedCaps() const;

    // A branch is a bin with one unlinked "sink" pad; the capture pipeline takes a reference (it
    // sinks a floating one), starts it and links it to a new pad of the tee. Its sinks must not
    // change state asynchronously ("async" false), or the running pipeline stalls.
    bool addBranch(GstElement* branch);
    // Unlinks the branch, stops it and removes it; no buffer reaches it afterwards.
    void removeBranch(GstElement* branch);

    // Frames reach the sink as I420 on a streaming thread of its own; removeSink returns once
    // none can arrive any more. A sink is added once.
    void addSink(VideoSinkInterface* sink);
    void removeSink(VideoSinkInterface* sink);
    size_t sinkCount() const;

    static constexpr int kStartTimeoutMs = 5000;

private:
    bool _start(const VideoFormat& format, const CaptureLimits& limits);
    GstElement* _makeConversion(const VideoFormat& format, const CaptureLimits& limits);
    static GstPadProbeReturn _onFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstBusSyncReply _onBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    std::string m_id;
    std::string m_name;
    std::vector<VideoCaptureCapability> m_capabilities;
    mutable std::mutex m_mutex;
    GstElement* m_pipeline = nullptr;
    GstElement* m_source = nullptr;
    GstElement* m_conversion = nullptr;
    GstElement* m_tee = nullptr;
    std::map<VideoSinkInterface*, GstElement*> m_sinks;
    VideoFormat m_format;
    CaptureLimits m_limits;
    bool m_running = false;

    // The start's wait for its first frame or an error.
    mutable std::mutex m_startMutex;
    std::condition_variable m_started;
    int m_startSerial = 0;
    bool m_firstFrame = false;
    bool m_failed = false;
    std::string m_negotiatedCaps;
};

} // namespace kvrtc
