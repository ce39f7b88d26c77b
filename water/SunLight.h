// SunLight: a directional light of the water scenes that casts its own shadows. The object's
// forward axis is the light direction; an orthographic camera on it renders the scene through
// a replacement shader into a square shadow map, and before each of its renders the light's
// direction, matrices, clip distances, colour and bias go out as global shader values for the
// receiving materials.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Camera;
class RenderTexture;
class Shader;

class SunLight : public Behaviour {
public:
    static void Describe(TypeBuilder<SunLight>& r);
    int shadowMapSize = 0;
    float bias = 0;
    float near = 0;
    float far = 0;
    float size = 0;    // half-height of the light's view
    float aspect = 0;  // width / height of the light's view
    Color color{0, 0, 0, 0};
    float intensity = 0;
    std::shared_ptr<Shader> shadowMapRenderShader;

    Ref<Camera> m_Camera;
    std::shared_ptr<RenderTexture> m_ShadowMap;

    // Sets up the light camera and the shadow map where they are missing.
    void InitRenderTarget();

    void Start() override { InitRenderTarget(); }
    // On the light camera's object: refreshes the seven globals before each of its renders.
    void OnBeforeCameraRender() override;
    void LateUpdate() override;  // the view box as gizmo lines
    void OnDestroy() override;
};

}  // namespace zel
