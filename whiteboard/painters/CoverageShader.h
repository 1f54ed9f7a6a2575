#pragma once

#include <QSGMaterialShader>

// The shader of the painters' materials that take their antialiased edge from a distance
// attribute (StrokeMaterial, the pictures' material): the GLSL of the core profile or the older
// one, as the compiling context takes (StrokeShaders::coreProfile), and the matrix and opacity
// uniforms kept up to date. A material with more state (a texture) extends updateState and
// initialize. Used on the render thread only.
class CoverageShader : public QSGMaterialShader
{
public:
    // The shader texts, each for the older GLSL and for the core profile; static strings.
    struct Sources
    {
        const char* vertexLegacy;
        const char* fragmentLegacy;
        const char* vertexCore;
        const char* fragmentCore;
    };

    // attributeNames: in the order of the material's attribute set, ending with a null; static.
    CoverageShader(const Sources& sources, const char* const* attributeNames);

    const char* vertexShader() const override;
    const char* fragmentShader() const override;
    char const* const* attributeNames() const override;
    void updateState(const RenderState& state, QSGMaterial* newMaterial, QSGMaterial* oldMaterial) override;

protected:
    void initialize() override;

private:
    Sources m_sources;
    const char* const* m_attributeNames;
    int m_matrix = -1;
    int m_opacity = -1;
};
