#pragma once

#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videosink.h"

#include <QObject>

#include <atomic>
#include <mutex>

namespace kvrtc {

// The layer's sink base; its OnFrame does nothing.
class SinkInterface : public VideoSinkInterface
{
public:
    void OnFrame(const I420Frame&) override {}
};

// A video sink for QML: it converts every frame it receives to RGB on the delivering thread (a
// decoder's picture arrives in RGB and is taken by pointer), keeps only the newest, and hands frames out one per pull. The first frame goes out as soon as it
// arrives; frames that arrive between pulls replace each other unseen. A renderer takes the newest
// frame itself as it synchronises (takeNewest), which is a pull whose frame it keeps: the next
// frame is then announced (frameReady) as soon as it arrives.
//
// It must be detached from every track before it is deleted.
class VideoSource : public QObject, public SinkInterface
{
    Q_OBJECT

public:
    explicit VideoSource(QObject* parent = nullptr);
    ~VideoSource() override;

    // On the delivering thread.
    void OnFrame(const I420Frame& frame) override;
    // Hands a frame made elsewhere (a decoder's) on as OnFrame does.
    void deliver(const VideoFramePtr& frame);

    // The newest frame if it has not been handed out yet (null otherwise), now handed out; the next
    // frame goes out as it arrives. On any thread.
    VideoFramePtr takeNewest();
    // The newest frame, handed out or not. On any thread.
    VideoFramePtr newest();
    // The frames received so far, on any thread.
    quint64 framesReceived() const { return m_received.load(); }

    // The I420 planes copied into one packed array and converted; null when memory runs out.
    static VideoFramePtr _getSWFrame(const I420Frame& frame);
    // The decoder's picture out of the frame's native buffer, by pointer and without converting;
    // an empty frame (black) for a buffer without a picture.
    static VideoFramePtr _getHWFrame(const I420Frame& frame);

Q_SIGNALS:
    void frameReady(VideoFramePtr frame);
    void pullFrame();

private Q_SLOTS:
    void onPullFrame();

private:
    std::mutex m_mutex;
    VideoFramePtr m_newest;
    VideoFramePtr m_delivered;
    bool m_pullPending = true;
    std::atomic<quint64> m_received { 0 };
};

} // namespace kvrtc
