#include "whiteboard/painters/TranslucentStrokeNode.h"

#include "app/Logging.h"
#include "whiteboard/painters/StrokeMaterial.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#ifndef GL_MAX
#define GL_MAX 0x8008
#endif
#ifndef GL_FUNC_ADD
#define GL_FUNC_ADD 0x8006
#endif
#ifndef GL_FRAMEBUFFER_BINDING
#define GL_FRAMEBUFFER_BINDING 0x8CA6
#endif
#ifndef GL_VERTEX_ARRAY_BINDING
#define GL_VERTEX_ARRAY_BINDING 0x85B5
#endif

namespace {

const char* const coverageVertexLegacy = R"(
attribute highp vec4 vertexCoord;
attribute highp vec2 vertexDistance;
uniform highp mat4 matrix;
varying highp vec2 edge;
void main()
{
    gl_Position = matrix * vertexCoord;
    edge = vertexDistance;
}
)";

const char* const coverageFragmentLegacy = R"(
#ifdef GL_ES
#extension GL_OES_standard_derivatives : enable
#endif
uniform lowp vec4 tint;
uniform lowp float part;
varying highp vec2 edge;
void main()
{
    highp float gradient = max(length(vec2(dFdx(edge.x), dFdy(edge.x))), 1e-4);
    lowp float coverage = clamp((edge.y - abs(edge.x)) / gradient + 0.5, 0.0, 1.0);
    // part 1: only the fully covered inside; part 2: only the soft edge; 0: everything.
    if ((part > 0.5 && part < 1.5 && coverage < 0.999) || (part > 1.5 && (coverage >= 0.999 || coverage <= 0.0)))
        discard;
    gl_FragColor = tint * coverage;
}
)";

const char* const compositeVertexLegacy = R"(
attribute highp vec2 unitCoord;
uniform highp vec4 area;
void main()
{
    gl_Position = vec4(mix(area.xy, area.zw, unitCoord), 0.0, 1.0);
}
)";

const char* const compositeFragmentLegacy = R"(
uniform sampler2D scratch;
uniform highp vec2 origin;
uniform highp vec2 texel;
uniform lowp vec4 color;
void main()
{
    gl_FragColor = color * texture2D(scratch, (gl_FragCoord.xy - origin) * texel).r;
}
)";

const char* const coverageVertexCore = R"(#version 150 core
in vec4 vertexCoord;
in vec2 vertexDistance;
uniform mat4 matrix;
out vec2 edge;
void main()
{
    gl_Position = matrix * vertexCoord;
    edge = vertexDistance;
}
)";

const char* const coverageFragmentCore = R"(#version 150 core
uniform vec4 tint;
uniform float part;
in vec2 edge;
out vec4 fragColor;
void main()
{
    float gradient = max(length(vec2(dFdx(edge.x), dFdy(edge.x))), 1e-4);
    float coverage = clamp((edge.y - abs(edge.x)) / gradient + 0.5, 0.0, 1.0);
    // part 1: only the fully covered inside; part 2: only the soft edge; 0: everything.
    if ((part > 0.5 && part < 1.5 && coverage < 0.999) || (part > 1.5 && (coverage >= 0.999 || coverage <= 0.0)))
        discard;
    fragColor = tint * coverage;
}
)";

const char* const compositeVertexCore = R"(#version 150 core
in vec2 unitCoord;
uniform vec4 area;
void main()
{
    gl_Position = vec4(mix(area.xy, area.zw, unitCoord), 0.0, 1.0);
}
)";

const char* const compositeFragmentCore = R"(#version 150 core
uniform sampler2D scratch;
uniform vec2 origin;
uniform vec2 texel;
uniform vec4 color;
out vec4 fragColor;
void main()
{
    fragColor = color * texture(scratch, (gl_FragCoord.xy - origin) * texel).r;
}
)";

constexpr int coordLocation = 0;
constexpr int distanceLocation = 1;
constexpr int unitLocation = 0;

// The scratch texture grows in steps, so that a stroke a little larger than the last one does
// not cost a new texture.
int roundedUp(int size)
{
    return (size + 255) / 256 * 256;
}

} // namespace

// What the translucent strokes of one GL context share: the two programs, the scratch texture
// and the quad the composite pass draws. Made by the first such node that renders in the context,
// freed with the last one.
struct TranslucentStrokeResources
{
    QOpenGLContext* context = nullptr;
    int users = 0;
    bool ready = false;
    bool maximumBlend = false;
    bool core = false;
    QOpenGLShaderProgram coverage;
    QOpenGLShaderProgram composite;
    QOpenGLBuffer quad { QOpenGLBuffer::VertexBuffer };
    std::unique_ptr<QOpenGLVertexArrayObject> vertexArray;
    std::unique_ptr<QOpenGLFramebufferObject> scratch;

    static TranslucentStrokeResources* acquire(QOpenGLContext* context);
    static void release(TranslucentStrokeResources* resources);

private:
    void _build();
};

namespace {

std::mutex resourcesMutex;
std::map<QOpenGLContext*, TranslucentStrokeResources*> resourcesByContext;

} // namespace

TranslucentStrokeResources* TranslucentStrokeResources::acquire(QOpenGLContext* context)
{
    std::lock_guard<std::mutex> lock(resourcesMutex);
    TranslucentStrokeResources*& resources = resourcesByContext[context];
    if (!resources) {
        resources = new TranslucentStrokeResources;
        resources->context = context;
        resources->_build();
    }
    ++resources->users;
    return resources;
}

void TranslucentStrokeResources::release(TranslucentStrokeResources* resources)
{
    if (!resources)
        return;
    std::lock_guard<std::mutex> lock(resourcesMutex);
    if (--resources->users > 0)
        return;
    resourcesByContext.erase(resources->context);
    // Qt's GL wrappers free their objects at once when the context is current, else when it
    // next is (or with the context).
    delete resources;
}

void TranslucentStrokeResources::_build()
{
    const bool gles = context->isOpenGLES();
    core = StrokeShaders::coreProfile();
    maximumBlend = !gles || context->format().majorVersion() >= 3 || context->hasExtension("GL_EXT_blend_minmax");
    coverage.addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, core ? coverageVertexCore : coverageVertexLegacy);
    coverage.addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, core ? coverageFragmentCore : coverageFragmentLegacy);
    coverage.bindAttributeLocation("vertexCoord", coordLocation);
    coverage.bindAttributeLocation("vertexDistance", distanceLocation);
    composite.addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, core ? compositeVertexCore : compositeVertexLegacy);
    composite.addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, core ? compositeFragmentCore : compositeFragmentLegacy);
    composite.bindAttributeLocation("unitCoord", unitLocation);
    if (!coverage.link() || !composite.link()) {
        LOG_WARN << "Translucent strokes cannot be drawn:" << coverage.log() << composite.log();
        return;
    }
    static const float unitQuad[] = { 0, 0, 1, 0, 0, 1, 1, 1 };
    quad.create();
    quad.bind();
    quad.allocate(unitQuad, sizeof(unitQuad));
    quad.release();
    if (core) {
        vertexArray = std::make_unique<QOpenGLVertexArrayObject>();
        vertexArray->create();
    }
    if (!maximumBlend)
        LOG_WARN << "No maximum blending in this OpenGL context; clipped translucent strokes darken where they overlap";
    ready = true;
}

namespace {

// The stroke's box in the target's pixels (GL convention: y up), a pixel wider on every side.
QRect pixelBox(const QRectF& bounds, const QMatrix4x4& transform, const GLint viewport[4])
{
    double left = 1e30;
    double bottom = 1e30;
    double right = -1e30;
    double top = -1e30;
    const QPointF corners[] = { bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight() };
    for (const QPointF& corner : corners) {
        const QVector4D clip = transform * QVector4D(float(corner.x()), float(corner.y()), 0, 1);
        if (clip.w() <= 0)
            continue;
        const double x = viewport[0] + (clip.x() / clip.w() + 1) / 2 * viewport[2];
        const double y = viewport[1] + (clip.y() / clip.w() + 1) / 2 * viewport[3];
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    return QRect(QPoint(int(std::floor(left)) - 1, int(std::floor(bottom)) - 1),
                 QPoint(int(std::ceil(right)) + 1, int(std::ceil(top)) + 1));
}

// The stroke over a target the scene graph clips with the stencil, with the coverage program bound
// and the stroke's buffers and coordinates set up: its coverage is gathered with a maximum in a
// scratch texture first, then laid over the target once.
void drawThroughScratch(TranslucentStrokeResources& shared, const QSGRenderNode::RenderState* state,
                        const GLint viewport[4], GLint target, const QRect& box, const QColor& premultiplied,
                        int indexCount)
{
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    QOpenGLExtraFunctions* extra = QOpenGLContext::currentContext()->extraFunctions();
    // Coverage of the stroke, the largest of its overlapping triangles at every pixel, in a
    // scratch texture whose pixel (0, 0) is the box's corner.
    if (!shared.scratch || shared.scratch->width() < box.width() || shared.scratch->height() < box.height()) {
        const QSize size(roundedUp(std::max(box.width(), shared.scratch ? shared.scratch->width() : 0)),
                         roundedUp(std::max(box.height(), shared.scratch ? shared.scratch->height() : 0)));
        shared.scratch = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::NoAttachment);
    }
    // Bound by hand, so that Qt's record of the bound framebuffer keeps naming the target.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, shared.scratch->handle());
    gl->glDisable(GL_STENCIL_TEST);
    gl->glViewport(viewport[0] - box.x(), viewport[1] - box.y(), viewport[2], viewport[3]);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 0, box.width(), box.height());
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    extra->glBlendEquation(GL_MAX);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    shared.coverage.setUniformValue("tint", QVector4D(1, 1, 1, 1));
    shared.coverage.setUniformValue("part", 0.0f);
    gl->glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    gl->glDisableVertexAttribArray(distanceLocation);

    // The colour over the target, once per pixel, weighted by that coverage.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl->glScissor(box.x(), box.y(), box.width(), box.height());
    if (state->stencilEnabled()) {
        gl->glEnable(GL_STENCIL_TEST);
        gl->glStencilFunc(GL_EQUAL, state->stencilValue(), 0xff);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    extra->glBlendEquation(GL_FUNC_ADD);
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shared.composite.bind();
    const auto ndcX = [&](int x) { return 2.0f * float(x - viewport[0]) / float(viewport[2]) - 1.0f; };
    const auto ndcY = [&](int y) { return 2.0f * float(y - viewport[1]) / float(viewport[3]) - 1.0f; };
    shared.composite.setUniformValue("area", QVector4D(ndcX(box.left()), ndcY(box.top()), ndcX(box.left() + box.width()),
                                                       ndcY(box.top() + box.height())));
    shared.composite.setUniformValue("origin", QVector2D(float(box.x()), float(box.y())));
    shared.composite.setUniformValue("texel", QVector2D(1.0f / float(shared.scratch->width()), 1.0f / float(shared.scratch->height())));
    shared.composite.setUniformValue("color", QVector4D(float(premultiplied.redF()), float(premultiplied.greenF()),
                                                        float(premultiplied.blueF()), float(premultiplied.alphaF())));
    shared.composite.setUniformValue("scratch", 0);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, shared.scratch->texture());
    shared.quad.bind();
    gl->glEnableVertexAttribArray(unitLocation);
    gl->glVertexAttribPointer(unitLocation, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

TranslucentStrokeNode::TranslucentStrokeNode() = default;

TranslucentStrokeNode::~TranslucentStrokeNode()
{
    releaseResources();
}

void TranslucentStrokeNode::releaseResources()
{
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
    TranslucentStrokeResources::release(m_resources);
    m_resources = nullptr;
    m_dirty = true;
}

void TranslucentStrokeNode::setGeometry(const GeometryData& geometry, const QColor& color)
{
    m_committed = geometry;
    m_committedBounds = geometry.bounds();
    m_tail.clear();
    m_bounds = m_committedBounds;
    m_color = color;
    m_dirty = true;
    markDirty(DirtyMaterial);
}

void TranslucentStrokeNode::appendCommitted(const GeometryData& delta)
{
    if (delta.vertices.empty() && delta.indices.empty())
        return;
    m_committed.vertices.insert(m_committed.vertices.end(), delta.vertices.begin(), delta.vertices.end());
    m_committed.indices.insert(m_committed.indices.end(), delta.indices.begin(), delta.indices.end());
    m_committedBounds |= delta.bounds();
    m_bounds = m_committedBounds | m_tail.bounds();
    m_dirty = true;
    markDirty(DirtyMaterial);
}

void TranslucentStrokeNode::setTail(const GeometryData& tail)
{
    m_tail = tail;
    m_bounds = m_committedBounds | m_tail.bounds();
    m_dirty = true;
    markDirty(DirtyMaterial);
}

void TranslucentStrokeNode::_upload()
{
    if (!m_vertexBuffer) {
        m_vertexBuffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
        m_vertexBuffer->create();
        m_indexBuffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::IndexBuffer);
        m_indexBuffer->create();
    }
    const int committedVertices = int(m_committed.vertices.size());
    const int vertexBytes = int((m_committed.vertices.size() + m_tail.vertices.size()) * sizeof(StrokeVertex));
    m_vertexBuffer->bind();
    m_vertexBuffer->allocate(vertexBytes);
    m_vertexBuffer->write(0, m_committed.vertices.data(), int(m_committed.vertices.size() * sizeof(StrokeVertex)));
    m_vertexBuffer->write(int(m_committed.vertices.size() * sizeof(StrokeVertex)), m_tail.vertices.data(),
                          int(m_tail.vertices.size() * sizeof(StrokeVertex)));
    std::vector<std::uint32_t> indices;
    indices.reserve(m_committed.indices.size() + m_tail.indices.size());
    indices = m_committed.indices;
    for (std::uint32_t index : m_tail.indices)
        indices.push_back(index + std::uint32_t(committedVertices));
    m_indexBuffer->bind();
    m_indexBuffer->allocate(indices.data(), int(indices.size() * sizeof(std::uint32_t)));
    m_indexCount = int(indices.size());
    m_dirty = false;
}

void TranslucentStrokeNode::render(const RenderState* state)
{
    if (m_committed.indices.empty() && m_tail.indices.empty())
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || m_color.alpha() == 0)
        return;
    if (!m_resources)
        m_resources = TranslucentStrokeResources::acquire(context);
    TranslucentStrokeResources& shared = *m_resources;
    if (!shared.ready)
        return;
    QOpenGLFunctions* gl = context->functions();
    QOpenGLExtraFunctions* extra = context->extraFunctions();

    GLint savedVertexArray = 0;
    if (shared.core)
        gl->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVertexArray);
    if (shared.vertexArray)
        shared.vertexArray->bind();
    if (m_dirty)
        _upload();

    GLint viewport[4];
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    GLint target = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const QMatrix4x4 transform = *state->projectionMatrix() * *matrix();

    QRect box = pixelBox(m_bounds, transform, viewport);
    box &= QRect(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (state->scissorEnabled())
        box &= state->scissorRect();
    if (box.isEmpty()) {
        if (shared.vertexArray)
            extra->glBindVertexArray(GLuint(savedVertexArray));
        return;
    }

    const float opacity = float(inheritedOpacity());
    const QColor premultiplied = QColor::fromRgbF(m_color.redF() * m_color.alphaF() * opacity, m_color.greenF() * m_color.alphaF() * opacity,
                                                  m_color.blueF() * m_color.alphaF() * opacity, m_color.alphaF() * opacity);

    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glEnable(GL_BLEND);

    m_vertexBuffer->bind();
    m_indexBuffer->bind();
    gl->glEnableVertexAttribArray(coordLocation);
    gl->glEnableVertexAttribArray(distanceLocation);
    gl->glVertexAttribPointer(coordLocation, 2, GL_FLOAT, GL_FALSE, sizeof(StrokeVertex), nullptr);
    gl->glVertexAttribPointer(distanceLocation, 2, GL_FLOAT, GL_FALSE, sizeof(StrokeVertex),
                              reinterpret_cast<const void*>(offsetof(StrokeVertex, d)));
    shared.coverage.bind();
    shared.coverage.setUniformValue("matrix", transform);
    const QVector4D colour(float(premultiplied.redF()), float(premultiplied.greenF()), float(premultiplied.blueF()),
                           float(premultiplied.alphaF()));

    if (!state->stencilEnabled()) {
        // Straight into the target, each pixel once: the stencil marks what this stroke has
        // covered. The fully covered inside goes first, so that a soft edge of one part of the
        // stroke never keeps a pixel from the full colour of another part; then the soft edges
        // where nothing of the stroke is yet.
        gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(box.x(), box.y(), box.width(), box.height());
        gl->glStencilMask(0xff);
        gl->glClearStencil(0);
        gl->glClear(GL_STENCIL_BUFFER_BIT);
        gl->glEnable(GL_STENCIL_TEST);
        gl->glStencilFunc(GL_EQUAL, 0, 0xff);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        extra->glBlendEquation(GL_FUNC_ADD);
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        shared.coverage.setUniformValue("tint", colour);
        shared.coverage.setUniformValue("part", 1.0f);
        gl->glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
        shared.coverage.setUniformValue("part", 2.0f);
        gl->glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
        gl->glDisable(GL_STENCIL_TEST);
        gl->glDisableVertexAttribArray(distanceLocation);
    } else if (shared.maximumBlend) {
        drawThroughScratch(shared, state, viewport, target, box, premultiplied, m_indexCount);
    } else {
        // Without a maximum blend the stroke goes straight over the target.
        gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(box.x(), box.y(), box.width(), box.height());
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        shared.coverage.setUniformValue("tint", colour);
        shared.coverage.setUniformValue("part", 0.0f);
        gl->glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
        gl->glDisableVertexAttribArray(distanceLocation);
    }
    gl->glDisableVertexAttribArray(coordLocation);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (shared.vertexArray)
        extra->glBindVertexArray(GLuint(savedVertexArray));
}

QSGRenderNode::StateFlags TranslucentStrokeNode::changedStates() const
{
    return DepthState | StencilState | ScissorState | ColorState | BlendState | CullState | ViewportState | RenderTargetState;
}

QSGRenderNode::RenderingFlags TranslucentStrokeNode::flags() const
{
    return BoundedRectRendering;
}

QRectF TranslucentStrokeNode::rect() const
{
    return m_bounds;
}
