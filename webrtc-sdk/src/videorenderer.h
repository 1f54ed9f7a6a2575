#pragma once

#include "webrtc-sdk/src/videoframe.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QQuickFramebufferObject>

class QQuickWindow;

namespace kvrtc {

// The render-thread side of VideoFBORenderer: uploads the item's newest frame into a texture and
// draws it by the fill mode. It takes the source's newest frame at every synchronisation.
class VideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    VideoRenderer();
    ~VideoRenderer() override;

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
