#include "whiteboard/painters/StrokeMaterial.h"

#include "whiteboard/painters/CoverageShader.h"

#include <QOpenGLContext>

#include <mutex>

namespace {

std::mutex sharedMutex;
StrokeMaterial* sharedInstance = nullptr;
int sharedUsers = 0;

const char* const vertexLegacy = R"(
attribute highp vec4 vertexCoord;
attribute lowp vec4 vertexColor;
attribute highp vec2 vertexDistance;
uniform highp mat4 matrix;
varying lowp vec4 color;
varying highp vec2 edge;
void main()
{
    gl_Position = matrix * vertexCoord;
    color = vertexColor;
    edge = vertexDistance;
}
)";

const char* const fragmentLegacy = R"(
#ifdef GL_ES
#extension GL_OES_standard_derivatives : enable
#endif
uniform lowp float opacity;
varying lowp vec4 color;
varying highp vec2 edge;
void main()
{
    highp float gradient = max(length(vec2(dFdx(edge.x), dFdy(edge.x))), 1e-4);
    lowp float coverage = clamp((edge.y - abs(edge.x)) / gradient + 0.5, 0.0, 1.0);
    gl_FragColor = color * (coverage * opacity);
}
)";

const char* const vertexCore = R"(#version 150 core
in vec4 vertexCoord;
in vec4 vertexColor;
in vec2 vertexDistance;
uniform mat4 matrix;
out vec4 color;
out vec2 edge;
void main()
{
    gl_Position = matrix * vertexCoord;
    color = vertexColor;
    edge = vertexDistance;
}
)";

const char* const fragmentCore = R"(#version 150 core
uniform float opacity;
in vec4 color;
in vec2 edge;
out vec4 fragColor;
void main()
{
    float gradient = max(length(vec2(dFdx(edge.x), dFdy(edge.x))), 1e-4);
    float coverage = clamp((edge.y - abs(edge.x)) / gradient + 0.5, 0.0, 1.0);
    fragColor = color * (coverage * opacity);
}
)";

const char* const strokeAttributeNames[] = { "vertexCoord", "vertexColor", "vertexDistance", nullptr };

} // namespace

StrokeMaterial::StrokeMaterial()
{
    setFlag(Blending, true);
}

StrokeMaterial* StrokeMaterial::acquire()
{
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!sharedInstance)
        sharedInstance = new StrokeMaterial;
    ++sharedUsers;
    return sharedInstance;
}

void StrokeMaterial::release(StrokeMaterial* material)
{
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!material || material != sharedInstance)
        return;
    if (--sharedUsers == 0) {
        delete sharedInstance;
        sharedInstance = nullptr;
    }
}

const QSGGeometry::AttributeSet& StrokeMaterial::attributes()
{
    static const QSGGeometry::Attribute list[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 4, QSGGeometry::UnsignedByteType, QSGGeometry::ColorAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 2, QSGGeometry::FloatType, QSGGeometry::TexCoordAttribute),
    };
    static const QSGGeometry::AttributeSet set = { 3, 20, list };
    return set;
}

QSGMaterialType* StrokeMaterial::type() const
{
    static QSGMaterialType materialType;
    return &materialType;
}

QSGMaterialShader* StrokeMaterial::createShader() const
{
    return new CoverageShader({ vertexLegacy, fragmentLegacy, vertexCore, fragmentCore }, strokeAttributeNames);
}

int StrokeMaterial::compare(const QSGMaterial*) const
{
    return 0;
}

namespace StrokeShaders {

bool coreProfile()
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || context->isOpenGLES())
        return false;
    const QSurfaceFormat format = context->format();
    return format.profile() == QSurfaceFormat::CoreProfile && format.version() >= qMakePair(3, 2);
}

} // namespace StrokeShaders
