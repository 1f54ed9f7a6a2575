#pragma once

#include <QSGGeometry>
#include <QSGMaterial>

// The one material every shape's triangles are drawn with: coverage from the distance to the
// centre line (see StrokeGeometry.h), premultiplied vertex colours, blending. All its users share
// one instance, so the scene graph can merge shapes into few draw calls; the instance is created
// by its first user and freed when the last one lets it go. Used on the render thread only.
class StrokeMaterial : public QSGMaterial
{
public:
    // The shared instance, counting one more user.
    static StrokeMaterial* acquire();
    // One user fewer; the instance goes with the last one. Any other pointer is ignored.
    static void release(StrokeMaterial* material);

    // Position (2 floats), colour (4 bytes, premultiplied), distance and half width (2 floats).
    static const QSGGeometry::AttributeSet& attributes();

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader() const override;
    // Every instance draws the same way: nodes merge whenever the renderer can.
    int compare(const QSGMaterial* other) const override;

private:
    StrokeMaterial();
};

// Shader texts for the desktop core profile and for the older GLSL that OpenGL ES 2 and
// compatibility contexts take; chosen for the context that compiles them.
namespace StrokeShaders {

// Whether the current context is a desktop core profile context (3.2 or later).
bool coreProfile();

} // namespace StrokeShaders
