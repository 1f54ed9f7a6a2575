#pragma once

#include "webrtc-sdk/src/videoframe.h"

#include <QPointer>
#include <QQuickFramebufferObject>

namespace kvrtc {

class VideoFramePacer;
class VideoSource;

// The QML item "VideoRenderer" (module "KVRTC" 1.0): shows the frames of a VideoSource, drawn
// on the render thread into a framebuffer object, fitted, stretched or cropped. A frame that
// arrives is redrawn when the window's VideoFramePacer says, together with the window's other
// video; each redraw takes the source's newest frame. A hidden item asks for no redraw.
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
    // On the render thread while the GUI thread waits (synchronisation): the source's newest
    // frame, which becomes the item's, or the item's last one.
    VideoFramePtr takeFrame();

    Renderer* createRenderer() const override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

Q_SIGNALS:
    void sourceChanged();
    void fillModeChanged();

private Q_SLOTS:
    void onFrameReady(VideoFramePtr frame);
    void onSourceDestroyed();

private:
    void _setPacer(QQuickWindow* window);

    VideoSource* m_source = nullptr;
    QPointer<VideoFramePacer> m_pacer;
    VideoFramePtr m_frame;
    FillMode m_fillMode = PreserveAspectFit;
};

} // namespace kvrtc
