#include "whiteboard/painters/ImagePainter.h"

#include "app/Logging.h"
#include "whiteboard/painters/CoverageShader.h"
#include "whiteboard/painters/StrokeGeometry.h"
#include "whiteboard/painters/StrokeMaterial.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QImageReader>
#include <QOpenGLShaderProgram>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGMaterialShader>
#include <QSGNode>
#include <QSGTexture>

namespace {

// A vertex of a picture: its place and texture point, and its distance from the picture's centre
// with the picture's half size, both in item units, from which the shader takes the coverage.
struct PictureVertex
{
    float x;
    float y;
    float u;
    float v;
    float dx;
    float dy;
    float halfWidth;
    float halfHeight;
};
static_assert(sizeof(PictureVertex) == 32, "the attribute set expects 32-byte vertices");

const char* const pictureVertexLegacy = R"(
attribute highp vec4 vertexCoord;
attribute highp vec2 textureCoord;
attribute highp vec4 edgeCoord;
uniform highp mat4 matrix;
varying highp vec2 uv;
varying highp vec4 edge;
void main()
{
    gl_Position = matrix * vertexCoord;
    uv = textureCoord;
    edge = edgeCoord;
}
)";

const char* const pictureFragmentLegacy = R"(
#ifdef GL_ES
#extension GL_OES_standard_derivatives : enable
#endif
uniform sampler2D picture;
uniform lowp float opacity;
varying highp vec2 uv;
varying highp vec4 edge;
void main()
{
    highp vec2 gradient = max(vec2(length(vec2(dFdx(edge.x), dFdy(edge.x))),
                                   length(vec2(dFdx(edge.y), dFdy(edge.y)))), vec2(1e-4));
    lowp vec2 coverage = clamp((edge.zw - abs(edge.xy)) / gradient + 0.5, 0.0, 1.0);
    gl_FragColor = texture2D(picture, uv) * (coverage.x * coverage.y * opacity);
}
)";

const char* const pictureVertexCore = R"(#version 150 core
in vec4 vertexCoord;
in vec2 textureCoord;
in vec4 edgeCoord;
uniform mat4 matrix;
out vec2 uv;
out vec4 edge;
void main()
{
    gl_Position = matrix * vertexCoord;
    uv = textureCoord;
    edge = edgeCoord;
}
)";

const char* const pictureFragmentCore = R"(#version 150 core
uniform sampler2D picture;
uniform float opacity;
in vec2 uv;
in vec4 edge;
out vec4 fragColor;
void main()
{
    vec2 gradient = max(vec2(length(vec2(dFdx(edge.x), dFdy(edge.x))),
                             length(vec2(dFdx(edge.y), dFdy(edge.y)))), vec2(1e-4));
    vec2 coverage = clamp((edge.zw - abs(edge.xy)) / gradient + 0.5, 0.0, 1.0);
    fragColor = texture(picture, uv) * (coverage.x * coverage.y * opacity);
}
)";

// A picture's texture with edges one screen pixel soft at any zoom, rotation and scale, as the
// strokes around it have (see StrokeMaterial): the coverage comes from the distance to the
// picture's sides, the geometry reaching a feather beyond them. Owns its texture. Render thread.
class PictureMaterial : public QSGMaterial
{
public:
    PictureMaterial() { setFlag(Blending, true); }
    ~PictureMaterial() override { delete m_texture; }

    static const QSGGeometry::AttributeSet& attributes()
    {
        static const QSGGeometry::Attribute list[] = {
            QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
            QSGGeometry::Attribute::createWithAttributeType(1, 2, QSGGeometry::FloatType, QSGGeometry::TexCoordAttribute),
            QSGGeometry::Attribute::createWithAttributeType(2, 4, QSGGeometry::FloatType, QSGGeometry::TexCoord1Attribute),
        };
        static const QSGGeometry::AttributeSet set = { 3, int(sizeof(PictureVertex)), list };
        return set;
    }

    QSGTexture* texture() const { return m_texture; }
    void setTexture(QSGTexture* texture)
    {
        if (texture == m_texture)
            return;
        delete m_texture;
        m_texture = texture;
        if (m_texture) {
            m_texture->setFiltering(QSGTexture::Linear);
            m_texture->setMipmapFiltering(QSGTexture::Linear);
            // Beyond the picture's sides the feather samples its outermost pixels.
            m_texture->setHorizontalWrapMode(QSGTexture::ClampToEdge);
            m_texture->setVerticalWrapMode(QSGTexture::ClampToEdge);
        }
    }

    QSGMaterialType* type() const override
    {
        static QSGMaterialType materialType;
        return &materialType;
    }

    QSGMaterialShader* createShader() const override;

    int compare(const QSGMaterial* other) const override
    {
        const auto key = [](const QSGTexture* texture) { return texture ? texture->comparisonKey() : 0; };
        const qint64 mine = key(m_texture);
        const qint64 theirs = key(static_cast<const PictureMaterial*>(other)->m_texture);
        return mine < theirs ? -1 : mine > theirs ? 1 : 0;
    }

private:
    QSGTexture* m_texture = nullptr;
};

const char* const pictureAttributeNames[] = { "vertexCoord", "textureCoord", "edgeCoord", nullptr };

// The coverage shader with the picture's texture bound to its sampler.
class PictureMaterialShader : public CoverageShader
{
public:
    PictureMaterialShader()
        : CoverageShader({ pictureVertexLegacy, pictureFragmentLegacy, pictureVertexCore, pictureFragmentCore },
                         pictureAttributeNames)
    {
    }

    void updateState(const RenderState& state, QSGMaterial* newMaterial, QSGMaterial* oldMaterial) override
    {
        if (QSGTexture* texture = static_cast<PictureMaterial*>(newMaterial)->texture())
            texture->bind();
        CoverageShader::updateState(state, newMaterial, oldMaterial);
    }

protected:
    void initialize() override
    {
        CoverageShader::initialize();
        program()->setUniformValue(program()->uniformLocation("picture"), 0);
    }
};

QSGMaterialShader* PictureMaterial::createShader() const
{
    return new PictureMaterialShader;
}

// The picture's quad over size, reaching the feather beyond each side; source is the part of the
// texture that holds the picture.
void placePicture(QSGGeometry* geometry, const QSizeF& size, const QRectF& source)
{
    const float feather = Tessellation::feather;
    const float width = float(size.width());
    const float height = float(size.height());
    auto* vertices = static_cast<PictureVertex*>(geometry->vertexData());
    int i = 0;
    for (const float y : { -feather, height + feather }) {
        for (const float x : { -feather, width + feather }) {
            vertices[i++] = PictureVertex { x,
                                            y,
                                            float(source.left() + source.width() * x / width),
                                            float(source.top() + source.height() * y / height),
                                            x - width / 2,
                                            y - height / 2,
                                            width / 2,
                                            height / 2 };
        }
    }
}

} // namespace

ImagePainter::ImagePainter(std::function<void()> notify)
    : m_notify(std::move(notify))
{
}

void ImagePainter::synchronize(const ShapeDrawData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_size = data.drawable ? data.size : QSizeF();
    m_loaded = data.drawable && data.loaded;
    m_geometryChanged = true;
}

void ImagePainter::beginLoad(quint64 serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serial = serial;
    m_image = QImage();
    m_imageChanged = true;
}

void ImagePainter::decode(const QString& file, quint64 serial)
{
    // Raster pictures only, whatever reached the painter.
    QImageReader reader;
    ImageModel::openPicture(reader, file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxTextureSide || size.height() > maxTextureSide))
        reader.setScaledSize(size.scaled(maxTextureSide, maxTextureSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        LOG_WARN << "Picture" << file << "not decoded:"
                 << (reader.fileName().isEmpty() ? QStringLiteral("no PNG, JPEG, GIF or BMP picture") : reader.errorString());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (serial != m_serial)
            return;
        m_image = std::move(image);
        m_imageChanged = true;
    }
    if (m_notify)
        m_notify();
}

bool ImagePainter::hasPicture() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_image.isNull();
}

QSize ImagePainter::pictureSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image.size();
}

QSGNode* ImagePainter::updatePaintNode(QSGNode* node, QQuickWindow* window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!node) {
        node = new QSGNode;
        m_imageChanged = true;
        m_geometryChanged = true;
    }
    auto* picture = static_cast<QSGGeometryNode*>(node->firstChild());
    const bool show = m_loaded && !m_image.isNull() && !m_size.isEmpty() && window;
    if (!show) {
        if (picture) {
            node->removeChildNode(picture);
            delete picture;
        }
        // A texture made later is made from the picture anew.
        m_imageChanged = true;
        return node;
    }
    if (!picture) {
        picture = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(PictureMaterial::attributes(), 4);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        picture->setGeometry(geometry);
        picture->setFlag(QSGNode::OwnsGeometry);
        picture->setMaterial(new PictureMaterial);
        picture->setFlag(QSGNode::OwnsMaterial);
        node->appendChildNode(picture);
        m_imageChanged = true;
    }
    auto* material = static_cast<PictureMaterial*>(picture->material());
    if (m_imageChanged) {
        material->setTexture(window->createTextureFromImage(m_image, QQuickWindow::TextureHasMipmaps));
        picture->markDirty(QSGNode::DirtyMaterial);
        m_imageChanged = false;
        m_geometryChanged = true;
    }
    if (m_geometryChanged) {
        const QSGTexture* texture = material->texture();
        placePicture(picture->geometry(), m_size, texture ? texture->normalizedTextureSubRect() : QRectF(0, 0, 1, 1));
        picture->markDirty(QSGNode::DirtyGeometry);
        m_geometryChanged = false;
    }
    return node;
}
