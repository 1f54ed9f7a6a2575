/*
 * Draws one video item with OpenGL on Qt Quick's render thread. synchronize copies what a redraw
 * needs from the item, and render then works from these copies alone. It clears the framebuffer to
 * black, maps the frame into the one texture kept for the renderer's lifetime and draws it as a
 * textured rectangle. Without a frame, a linked program or a successful map, the black stays.
 */
#include "webrtc-sdk/src/videorenderer.h"

#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videogeometry.h"
#include "app/Logging.h"

#include <QMatrix4x4>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>

namespace kvrtc {

namespace {

// Atomic, because it may be set on one thread while the render thread makes a framebuffer object.
std::atomic<int> s_samples { 4 };

// GLSL that every context Qt Quick runs on accepts: desktop compatibility and core-less 2.x
// alike (Qt defines the precision words away on the desktop).
const char* const kVertexShader = "attribute highp vec2 position;\n"
                                  "attribute mediump vec2 texCoord;\n"
                                  "uniform highp mat4 matrix;\n"
                                  "varying mediump vec2 v_texCoord;\n"
                                  "void main() {\n"
                                  "    v_texCoord = texCoord;\n"
                                  "    gl_Position = matrix * vec4(position, 0.0, 1.0);\n"
                                  "}\n";
const char* const kFragmentShader = "uniform sampler2D frameTexture;\n"
                                    "varying mediump vec2 v_texCoord;\n"
                                    "void main() {\n"
                                    "    gl_FragColor = texture2D(frameTexture, v_texCoord);\n"
                                    "}\n";

} // namespace

VideoRenderer::VideoRenderer()
{
    m_gl.initializeOpenGLFunctions();
    // A failure is only logged: render checks isLinked and leaves the item black.
    if (!m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader)
        || !m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) || !m_program.link())
        LOG_WARN << "The video shader does not build:" << m_program.log();
    m_gl.glGenTextures(1, &m_texture);
}

VideoRenderer::~VideoRenderer()
{
    // Deleting a texture needs a current context; without one the call is left out.
    if (QOpenGLContext::currentContext())
        m_gl.glDeleteTextures(1, &m_texture);
}

void VideoRenderer::setFramebufferSamples(int samples)
{
    s_samples = std::max(0, samples);
}

int VideoRenderer::framebufferSamples()
{
    return s_samples.load();
}

QOpenGLFramebufferObjectFormat VideoRenderer::framebufferFormat()
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(framebufferSamples());
    return format;
}

QOpenGLFramebufferObject* VideoRenderer::createFramebufferObject(const QSize& size)
{
    // The sample count is read anew for each object, so a change leaves existing ones as they are.
    // Qt Quick takes ownership of the result.
    return new QOpenGLFramebufferObject(size, framebufferFormat());
}

void VideoRenderer::synchronize(QQuickFramebufferObject* item)
{
    auto* video = qobject_cast<VideoFBORenderer*>(item);
    if (!video)
        return;
    // The GUI thread is blocked only during this call. It may change the item while render runs,
    // so render must not read the item itself.
    m_fillMode = video->fillMode();
    m_itemWidth = video->width();
    m_itemHeight = video->height();
    m_frame = video->takeFrame();
    m_window = video->window();
}

void VideoRenderer::render()
{
    // Depth and stencil cleared with the colour: one clear of every attachment.
    m_gl.glClearColor(0, 0, 0, 1);
    // glClear leaves the depth buffer alone while depth writes are off, and earlier drawing may
    // have turned them off.
    m_gl.glDepthMask(GL_TRUE);
    m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Chosen before map, so that the texture work lands on unit 0, which the sampler uniform names
    // below.
    m_gl.glActiveTexture(GL_TEXTURE0);
    if (m_frame && m_program.isLinked() && m_frame->map(m_texture)) {
        // These calls act on the bound texture, and nothing here binds one: they rely on map
        // leaving m_texture bound. The default minifying filter would need mipmaps, which are not
        // made here.
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const VideoGeometry geometry = videoGeometry(m_fillMode, m_itemWidth, m_itemHeight, m_frame->width(), m_frame->height());
        m_gl.glViewport(geometry.viewport.x(), geometry.viewport.y(), geometry.viewport.width(), geometry.viewport.height());
        const GLfloat w = GLfloat(int(m_itemWidth));
        const GLfloat h = GLfloat(int(m_itemHeight));
        const QRectF& t = geometry.texture;
        // The picture's top row is the texture's first; the item shows the framebuffer's first row
        // at its top.
        const GLfloat positions[] = { 0, 0, w, 0, 0, h, w, h };
        // In the order of the positions, as the strip needs. A crop to the middle half of the
        // width gives 0.25 and 0.75 as left and right.
        const GLfloat texCoords[] = { GLfloat(t.left()), GLfloat(t.top()),    GLfloat(t.right()), GLfloat(t.top()),
                                      GLfloat(t.left()), GLfloat(t.bottom()), GLfloat(t.right()), GLfloat(t.bottom()) };
        QMatrix4x4 matrix;
        // The item's whole area is projected onto the viewport, so the viewport alone does the
        // fitting: the same corners fill 800x450 in an 800x600 item.
        matrix.ortho(0, float(m_itemWidth), 0, float(m_itemHeight), -1, 1);
        m_program.bind();
        m_program.setUniformValue("frameTexture", 0);
        m_program.setUniformValue("matrix", matrix);
        m_program.enableAttributeArray("position");
        m_program.enableAttributeArray("texCoord");
        // Only the pointers are handed over; both arrays must stay alive until glDrawArrays has
        // run.
        m_program.setAttributeArray("position", positions, 2);
        m_program.setAttributeArray("texCoord", texCoords, 2);
        m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        m_program.disableAttributeArray("position");
        m_program.disableAttributeArray("texCoord");
        m_program.release();
        m_frame->unmap();
    }
    // Qt Quick goes on drawing in this context and expects its own state; the clear alone has
    // already changed some, so this runs without a picture too.
    if (m_window)
        m_window->resetOpenGLState();
}

} // namespace kvrtc
