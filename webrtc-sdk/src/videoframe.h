#pragma once

#include <QMetaType>
#include <QObject>
#include <QSharedPointer>

namespace kvrtc {

class Surface;

// One picture, immutable once made, shared between the delivering, GUI and render threads only
// through VideoFramePtr. An empty frame has no surface and shows black.
class VideoFrame : public QObject
{
    Q_OBJECT

public:
    explicit VideoFrame(QObject* parent = nullptr);
    // Takes the surface.
    VideoFrame(Surface* surface, QObject* parent = nullptr);
    ~VideoFrame() override;

    int width() const;
    int height() const;
    bool map(unsigned int texture);
    void unmap();
    const Surface* surface() const { return m_surface; }

private:
    Surface* m_surface;
};

typedef QSharedPointer<VideoFrame> VideoFramePtr;

// Makes VideoFramePtr known to the meta-type system (also as "VideoFramePtr", the name in the
// signals), so that frames cross threads in queued signals. Once per process.
void registerVideoFrameMetaType();

} // namespace kvrtc

Q_DECLARE_METATYPE(kvrtc::VideoFramePtr)
