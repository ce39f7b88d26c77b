// LiquidSimulator: the water surface. At start-up it checks its sizes and wave parameters,
// derives the wave coefficients, and creates the sampling camera, the surface mesh and the
// reflection; afterwards it is the one door through which disturbances reach the simulation.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/run/WorldLocal.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

class LiquidSampleCamera;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Renderer;
class Texture;

class LiquidSimulator : public Component {
public:
    // Scene data.
    float geometryCellSize = 0;
    float liquidWidth = 0;   // along world x
    float liquidLength = 0;  // along world z
    float liquidDepth = 0;
    int heightMapSize = 0;
    std::shared_ptr<Texture> mask;

    // Filled by the code.
    bool m_IsSupported = false;
    std::shared_ptr<Mesh> m_LiquidMesh;
    Ref<MeshFilter> m_LiquidMeshFilter;
    Ref<MeshRenderer> m_LiquidMeshRenderer;
    Ref<LiquidSampleCamera> m_SampleCamera;
    Vec4 m_LiquidParams{0.0f};  // x, y, z: update weights; w: texel step
    float m_SampleSpacing = 0;
    Vec4 m_LiquidArea{0.0f};  // min x, min z, max x, max z

    // The simulator in use: the cached one, else the scene's first active one (may be null).
    static LiquidSimulator* Instance();

    float Viscosity() const { return m_Viscosity; }
    float Velocity() const { return m_Velocity; }
    float ForceFactor() const { return m_ForceFactor; }

    // The size checks, then RefreshLiquidParams(m_Velocity, m_Viscosity).
    bool CheckSupport();
    // Validates a relative wave speed (0 < speed < √(2 / (viscosity·t + 2)), t the fixed time
    // step) and a damping coefficient (> 0) and stores the coefficients; logs an error and
    // stores nothing if not.
    bool RefreshLiquidParams(float speed, float viscosity);

    // Queue a disturbance into the simulation of Instance(); nothing without one.
    static void DrawObject(Renderer* renderer);
    static void DrawMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& matrix);

    void Start() override;
    // Publishes "_LiquidArea" before a camera draws the surface.
    void OnWillBeDrawn(Camera& camera) override;
    // The outline of the simulated volume, when gizmos are shown.
    void LateUpdate() override;

    static void Describe(TypeBuilder<LiquidSimulator>& r);

private:
    float m_Viscosity = 0;
    float m_Velocity = 0;
    float m_ForceFactor = 0;
    std::shared_ptr<Material> m_LiquidMaterial;
    static inline WorldLocal<Ref<LiquidSimulator>> sInstance;  // each world finds its own
};

}  // namespace zel
