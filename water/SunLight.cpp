// The light camera, the shadow map and the globals the receiving shaders read.
#include "water/SunLight.h"

#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Camera and shadow map are guarded separately, so a repeated call creates only what is missing.
// The camera comes first because the shadow map is attached to it. Its settings are copied once;
// later changes to near, far, size or aspect do not reach an existing camera through this method.
void SunLight::InitRenderTarget() {
    if (!m_Camera) {
        Camera* cam = GetComponent<Camera>();
        if (!cam) cam = gameObject().AddComponent<Camera>();
        m_Camera = cam;
        cam->SetAspect(aspect);
        // White with alpha 0 reads as "nothing in the way" in the shadow map.
        cam->backgroundColor = Color(1, 1, 1, 0);
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->depth = 0;
        cam->farClipPlane = far;
        cam->nearClipPlane = near;
        cam->orthographic = true;
        // Half the height of the lit box; the half width is size · aspect, as in the outline
        // LateUpdate draws.
        cam->orthographicSize = size;
        // Objects are drawn with the shadow map shader in place of their own, matched by their
        // RenderType tag.
        cam->SetReplacementShader(shadowMapRenderShader, "RenderType");
    }
    if (!m_ShadowMap) {
        m_ShadowMap = std::make_shared<RenderTexture>(shadowMapSize, shadowMapSize, 16);
        m_ShadowMap->name = "internalShadowMap";
        m_Camera->SetTargetTexture(m_ShadowMap);
        Shader::SetGlobalTexture("internalShadowMap", m_ShadowMap);
    }
}

// Passes the light's current pose and colour to the receiving shaders; nothing happens until
// InitRenderTarget has made the camera.
void SunLight::OnBeforeCameraRender() {
    Camera* cam = m_Camera.get();
    if (!cam) return;
    // Ids looked up once: this runs every frame and must not allocate.
    static const int lightPos = Shader::PropertyToID("internalWorldLightPos");
    static const int lightMV = Shader::PropertyToID("internalWorldLightMV");
    static const int lightVP = Shader::PropertyToID("internalWorldLightVP");
    static const int projParams = Shader::PropertyToID("internalProjectionParams");
    static const int lightColor = Shader::PropertyToID("internalWorldLightColor");
    static const int biasId = Shader::PropertyToID("internalBias");
    ShaderProperties& g = Shader::globals();
    Vec3 f = transform().Forward();
    // Despite the name this is the forward direction, and w = 0 marks it as one, so moving the
    // light does not change it.
    g.SetVector(lightPos, Vec4(f, 0.0f));
    // This is the view matrix alone, and the next one the projection alone; a receiver must apply
    // both, this one first.
    g.SetMatrix(lightMV, cam->worldToCameraMatrix());
    g.SetMatrix(lightVP, cam->projectionMatrix());
    float farClip = cam->farClipPlane;
    // The last entry saves the shader a division when scaling depth by the far distance: a far
    // plane of 50 gives 0.02.
    g.SetVector(projParams, Vec4(0.01f, cam->nearClipPlane, farClip, 1.0f / farClip));
    // Intensity scales the colour channels but not alpha: 0.5 at intensity 2 becomes 1.
    g.SetVector(lightColor,
                Vec4(color.r * intensity, color.g * intensity, color.b * intensity, color.a));
    g.SetFloat(biasId, bias);
}

// Builds the near and far rectangles from the light's own axes. With size 5 and aspect 2 each
// reaches 10 to either side and 5 up and down.
void SunLight::LateUpdate() {
    if (!Gizmos::enabled()) return;
    const Transform& t = transform();
    Vec3 p = t.position(), f = t.Forward(), u = t.Up(), r = t.Right();
    Vec3 corner[2][4];
    const float d[2] = {near, far};
    // The signs go round the rectangle, so consecutive corners share an edge.
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
            corner[k][i] = p + f * d[k] + r * (sx[i] * size * aspect) + u * (sy[i] * size);
    Gizmos::color = Color(0, 0.3f, 1, 0.6f);
    for (int i = 0; i < 4; ++i) {
        // Wraps 3 to 0 to close each rectangle. Four rounds of three lines give the twelve edges
        // of the box.
        int j = (i + 1) % 4;
        Gizmos::DrawLine(corner[0][i], corner[0][j]);
        Gizmos::DrawLine(corner[1][i], corner[1][j]);
        Gizmos::DrawLine(corner[0][i], corner[1][i]);
    }
}

void SunLight::OnDestroy() {
    if (m_ShadowMap) {
        // The camera may outlive the shadow map, so it is detached before the texture is released.
        if (Camera* cam = m_Camera.get()) cam->SetTargetTexture(nullptr);
        m_ShadowMap->Release();
        m_ShadowMap.reset();
    }
}

// The camera and the shadow map are not listed, since InitRenderTarget creates them.
ZEL_COMPONENT(SunLight) {
    r.Field("shadowMapSize", &SunLight::shadowMapSize);
    r.Field("bias", &SunLight::bias);
    r.Field("near", &SunLight::near);
    r.Field("far", &SunLight::far);
    r.Field("size", &SunLight::size);
    r.Field("aspect", &SunLight::aspect);
    r.Field("color", &SunLight::color);
    r.Field("intensity", &SunLight::intensity);
    r.Field("shadowMapRenderShader", &SunLight::shadowMapRenderShader);
}

}  // namespace zel
