#pragma once

#include "webrtc-sdk/src/videoframe.h"

#include <QOpenGLFramebufferObjectFormat>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QQuickFramebufferObject>

class QQuickWindow;

namespace kvrtc {

// The render-thread side of VideoFBORenderer: uploads the item's newest frame into a texture and
// draws it by the fill mode into a framebuffer object with a combined depth and stencil buffer and
// multisampling. It takes the source's newest frame at every synchronisation.
class VideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    VideoRenderer();
    ~VideoRenderer() override;

    // The samples of the framebuffer objects made from then on: 4 unless the program's graphics
    // profile chose otherwise (0 or 1: none). On any thread.
    static void setFramebufferSamples(int samples);
    static int framebufferSamples();
    // The format of the framebuffer objects: CombinedDepthStencil, framebufferSamples() samples.
    static QOpenGLFramebufferObjectFormat framebufferFormat();

protected:
    void render() override;
    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;

private:
    QOpenGLFunctions m_gl;
    QOpenGLShaderProgram m_program;
    VideoFramePtr m_frame;
    GLuint m_texture = 0;
    double m_itemWidth = 0;
    double m_itemHeight = 0;
    int m_fillMode = -1;
    QQuickWindow* m_window = nullptr;
};

} // namespace kvrtc
