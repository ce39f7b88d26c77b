// Draws the mesh of the MeshFilter on the same object with its materials (one per sub-mesh;
// the last one repeats).
#pragma once

#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"

namespace zel {

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<MeshRenderer>& r);
    Mesh* drawMesh() override;

private:
    // The filter found last time: looked up again only once it is gone (a lookup per draw
    // walked the components with a dynamic_cast each).
    Ref<MeshFilter> filter_;
};

}  // namespace zel
