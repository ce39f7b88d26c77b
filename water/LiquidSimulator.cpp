// The simulator's start-up, its parameter checks and the wave coefficients.
#include "water/LiquidSimulator.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "water/LiquidSampleCamera.h"
#include "water/ReflectCamera.h"
#include "water/Utils.h"

namespace zel {

// The search runs when the cached reference is empty, so a simulator that has gone away is
// replaced by another if the scene has one. While there is none, each call searches again.
LiquidSimulator* LiquidSimulator::Instance() {
    if (!*sInstance) sInstance = World::Current().scene().FindObjectOfType<LiquidSimulator>();
    return sInstance->get();
}

// Stops at the first failed check, so one bad value is logged at a time. m_SampleSpacing must be
// set beforehand, because the last check computes with it.
bool LiquidSimulator::CheckSupport() {
    if (geometryCellSize <= 0) {
        Log::Error("网格单元格大小不允许小于等于0！");
        return false;
    }
    if (liquidWidth <= 0 || liquidLength <= 0) {
        Log::Error("液体长宽不允许小于等于0！");
        return false;
    }
    if (liquidDepth <= 0) {
        Log::Error("液体深度不允许小于等于0！");
        return false;
    }
    return RefreshLiquidParams(m_Velocity, m_Viscosity);
}

// With t = 0.02, viscosity 1 and speed 0.5, h is 2.02 and k = 0.25 · 2.02 / 4 = 0.12625, which
// passes. The weights become about 1.480, −0.980 and 0.125. Speed 1 gives k = 0.505 and is
// refused.
bool LiquidSimulator::RefreshLiquidParams(float speed, float viscosity) {
    if (speed <= 0) {
        Log::Error("波速不允许小于等于0！");
        return false;
    }
    if (viscosity <= 0) {
        Log::Error("粘度系数不允许小于等于0！");
        return false;
    }
    // Single precision throughout, as the shader will see the values.
    const float s = speed, mu = viscosity, d = m_SampleSpacing;
    const float t = world().time.fixedDeltaTime;
    // The spacing d cancels out in k, so the limit on the speed does not depend on the height
    // map's resolution. A zero time step or an infinite spacing turns k into NaN and ends in the
    // refusal below.
    const float c = s * (d / (2.0f * t)) * std::sqrt(mu * t + 2.0f);
    const float k = c * c * t * t / (d * d);
    // The explicit scheme keeps every mode bounded only while k < 1/2: at k = 1/2 the
    // checkerboard mode stops decaying, and beyond it grows whatever the damping. With c as
    // above, k = s²·(μt + 2)/4, so the speed factor must stay below √(2 / (μt + 2)). Written so
    // that a NaN anywhere is refused too.
    if (!(k < 0.5f)) {
        Log::Error("粘度系数不符合要求");
        return false;
    }
    const float h = mu * t + 2.0f;
    // x + y + 4z is 1 for every accepted input: (4 − 8k + μt − 2 + 8k) / h = h / h. Changing one
    // weight alone breaks that balance, and level water would then drift up or down.
    m_LiquidParams = Vec4((4.0f - 8.0f * k) / h, (mu * t - 2.0f) / h, 2.0f * k / h, d);
    // Stored only after all checks have passed, so a refused call leaves the last valid parameters
    // and weights in place together.
    m_Viscosity = mu;
    m_Velocity = s;
    return true;
}

// The camera reference stays empty when Start refused the parameters; the disturbance is then
// dropped silently.
void LiquidSimulator::DrawObject(Renderer* renderer) {
    LiquidSimulator* sim = Instance();
    if (!sim) return;
    if (LiquidSampleCamera* cam = sim->m_SampleCamera.get()) cam->DrawRenderer(renderer);
}

void LiquidSimulator::DrawMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& matrix) {
    LiquidSimulator* sim = Instance();
    if (!sim) return;
    if (LiquidSampleCamera* cam = sim->m_SampleCamera.get()) cam->ForceDrawMesh(mesh, matrix);
}

void LiquidSimulator::Start() {
    // Has to precede CheckSupport, which derives the coefficients from it. A size of 256 gives
    // 0.00390625; a size of 0 gives infinity, which the k test refuses.
    m_SampleSpacing = 1.0f / static_cast<float>(heightMapSize);
    m_IsSupported = CheckSupport();
    // Nothing has been created yet at this point, so an unsupported surface gets no camera, mesh
    // or reflection.
    if (!m_IsSupported) return;

    GameObject* camGo = gameObject().scene().CreateGameObject("[LiquidSampleCamera]", &transform());
    camGo->transform().SetLocalPosition(Vec3(0.0f));
    // Looking down the surface's −y with the image's up along its +z.
    camGo->transform().SetLocalEulerAngles(Vec3(90, 0, 0));
    LiquidSampleCamera* sampleCamera = camGo->AddComponent<LiquidSampleCamera>();
    m_SampleCamera = sampleCamera;
    // Needs the coefficients that CheckSupport has just stored. The image's up is the surface's z,
    // so liquidLength is passed as the camera's height.
    sampleCamera->Init(liquidWidth, liquidLength, liquidDepth, m_ForceFactor, m_LiquidParams,
                       heightMapSize, mask);

    // Components already on the object are reused, and added only where missing.
    MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    if (!filter) filter = gameObject().AddComponent<MeshFilter>();
    m_LiquidMeshRenderer = renderer;
    m_LiquidMeshFilter = filter;

    m_LiquidMesh = Utils::GenerateLiquidMesh(liquidWidth, liquidLength, geometryCellSize);
    filter->SetSharedMesh(m_LiquidMesh);
    renderer->SetSharedMaterial(m_LiquidMaterial);

    const Vec3 p = transform().position();
    // World-space bounds from the position at start-up, without rotation. At x = 10, z = 0 with a
    // 4 × 6 surface this is (8, −3, 12, 3).
    m_LiquidArea = Vec4(p.x - liquidWidth * 0.5f, p.z - liquidLength * 0.5f,
                        p.x + liquidWidth * 0.5f, p.z + liquidLength * 0.5f);

    // Comes after the renderer has its material, because the reflection pass takes the material
    // from this object's Renderer and does nothing without one.
    gameObject().AddComponent<ReflectCamera>();
}

void LiquidSimulator::OnWillBeDrawn(Camera& /*camera*/) {
    static const std::string area = "_LiquidArea";
    // A global holds one value for all shaders, so it is set again before each draw of the
    // surface.
    Shader::SetGlobalVector(area, m_LiquidArea);
}

void LiquidSimulator::LateUpdate() {
    if (!Gizmos::enabled()) return;
    Utils::DrawWireCube(transform().position(), transform().eulerAngles().y, liquidWidth,
                        liquidLength, -liquidDepth, 0, Color(0, 1, 0, 1));
}

// Only the values set from outside are listed; the mesh, the references, the coefficients and the
// area are filled in by Start.
ZEL_COMPONENT(LiquidSimulator) {
    r.Field("geometryCellSize", &LiquidSimulator::geometryCellSize);
    r.Field("liquidWidth", &LiquidSimulator::liquidWidth);
    r.Field("liquidLength", &LiquidSimulator::liquidLength);
    r.Field("liquidDepth", &LiquidSimulator::liquidDepth);
    r.Field("heightMapSize", &LiquidSimulator::heightMapSize);
    r.Field("mask", &LiquidSimulator::mask);
    r.Field("m_Viscosity", &LiquidSimulator::m_Viscosity);
    r.Field("m_Velocity", &LiquidSimulator::m_Velocity);
    r.Field("m_ForceFactor", &LiquidSimulator::m_ForceFactor);
    r.Field("m_LiquidMaterial", &LiquidSimulator::m_LiquidMaterial);
}

}  // namespace zel
