#pragma once

#include "webrtc-sdk/src/videoframe.h"

#include <QPointer>
#include <QQuickFramebufferObject>

namespace kvrtc {

class VideoSource;

// The QML item "VideoRenderer" (module "KVRTC" 1.0): shows the frames of a VideoSource, drawn
// on the render thread into a multisampled framebuffer object, fitted, stretched or cropped.
class VideoFBORenderer : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(kvrtc::VideoSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)

public:
    enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2 };
    Q_ENUM(FillMode)

    explicit VideoFBORenderer(QQuickItem* parent = nullptr);
    ~VideoFBORenderer() override;

    VideoSource* source() const { return m_source; }
    void setSource(VideoSource* source);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(const FillMode& fillMode);
    VideoFramePtr frame() const { return m_frame; }

    Renderer* createRenderer() const override;

signals:
    void sourceChanged();
    void fillModeChanged();

private slots:
    void onFrameReady(VideoFramePtr frame);
    void onSourceDestroyed();

private:
    VideoSource* m_source = nullptr;
    VideoFramePtr m_frame;
    FillMode m_fillMode = PreserveAspectFit;
};

} // namespace kvrtc
