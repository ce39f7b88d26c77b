// CausticRenderer: renders the caustic light pattern of a rectangle of water into a square map
// (MapSize) every frame (a flat grid whose material bends the light through the water's normal map)
// and publishes the map with the numbers that project it onto what lies under the water.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Camera;
class CommandBuffer;
class Material;
class Mesh;
class RenderTexture;

class CausticRenderer : public Behaviour {
public:
    static void Describe(TypeBuilder<CausticRenderer>& r);
    float geometryCellSize = 0;
    float width = 0;   // along world x
    float length = 0;  // along world z
    float causticIntensity = 1;
    Vec2 causticDepthRange{0.0f};
    std::shared_ptr<Material> material;

    std::shared_ptr<Mesh> m_Mesh;
    Ref<Camera> m_Camera;
    std::shared_ptr<RenderTexture> m_RenderTexture;
    std::shared_ptr<CommandBuffer> m_CommandBuffer;

    static constexpr int kMapSize = 512;  // the largest map
    // Two texels for every cell of the grid along its longer side, as a power of two from 64 to
    // kMapSize: the pattern has no finer detail than the grid that bends the light.
    static int MapSize(float width, float length, float cellSize);

    void Start() override;
    // Re-arms the command list for the next render and refreshes the five globals.
    void OnAfterCameraRender() override;
    void LateUpdate() override;  // the covered rectangle as gizmo lines
    void OnDestroy() override;
};

}  // namespace zel
