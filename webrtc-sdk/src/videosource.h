#pragma once

#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videosink.h"

#include <QObject>

#include <mutex>

namespace kvrtc {

// The layer's sink base; its OnFrame does nothing.
class SinkInterface : public VideoSinkInterface
{
public:
    void OnFrame(const I420Frame&) override {}
};

// A video sink for QML: it converts every frame it receives to RGB on the delivering thread,
// keeps only the newest, and hands frames out one per pull (a renderer pulls once per frame it
// draws). The first frame goes out as soon as it arrives; frames that arrive between pulls replace
// each other unseen.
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

    // The I420 planes copied into one packed array and converted; null when memory runs out.
    static VideoFramePtr _getSWFrame(const I420Frame& frame);

signals:
    void frameReady(VideoFramePtr frame);
    void pullFrame();

private slots:
    void onPullFrame();

private:
    std::mutex m_mutex;
    VideoFramePtr m_newest;
    VideoFramePtr m_delivered;
    bool m_pullPending = true;
};

} // namespace kvrtc
