#include "whiteboard/painters/CoverageShader.h"

#include "whiteboard/painters/StrokeMaterial.h"

#include <QOpenGLShaderProgram>

CoverageShader::CoverageShader(const Sources& sources, const char* const* attributeNames)
    : m_sources(sources)
    , m_attributeNames(attributeNames)
{
}

const char* CoverageShader::vertexShader() const
{
    return StrokeShaders::coreProfile() ? m_sources.vertexCore : m_sources.vertexLegacy;
}

const char* CoverageShader::fragmentShader() const
{
    return StrokeShaders::coreProfile() ? m_sources.fragmentCore : m_sources.fragmentLegacy;
}

char const* const* CoverageShader::attributeNames() const
{
    return m_attributeNames;
}

void CoverageShader::updateState(const RenderState& state, QSGMaterial*, QSGMaterial*)
{
    if (state.isMatrixDirty())
        program()->setUniformValue(m_matrix, state.combinedMatrix());
    if (state.isOpacityDirty())
        program()->setUniformValue(m_opacity, state.opacity());
}

void CoverageShader::initialize()
{
    m_matrix = program()->uniformLocation("matrix");
    m_opacity = program()->uniformLocation("opacity");
}
