// WaterVolumeLightRenderer: the open box of side walls of a body of water, drawn with a
// volume-light material that shows light shafts through the water; the material learns the
// box's world bounds and the water plane once at start-up.
#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace zel {

class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;

class WaterVolumeLightRenderer : public Behaviour {
public:
    static void Describe(TypeBuilder<WaterVolumeLightRenderer>& r);
    float geometryCellSize = 0;
    float width = 0;   // along world x
    float length = 0;  // along world z
    float depth = 0;   // height of the walls below the surface
    std::shared_ptr<Material> material;

    std::shared_ptr<Mesh> m_waterBodyMesh;
    Ref<MeshFilter> m_MeshFilter;
    Ref<MeshRenderer> m_MeshRenderer;

    void Start() override;
    void LateUpdate() override;  // the box as gizmo lines
};

}  // namespace zel
