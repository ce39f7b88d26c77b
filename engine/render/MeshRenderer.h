// Draws the mesh of the MeshFilter on the same object with its materials (one per sub-mesh;
// the last one repeats).
#pragma once

#include "engine/render/Renderer.h"

namespace zel {

class MeshRenderer : public Renderer {
public:
    Mesh* drawMesh() override;
};

}  // namespace zel
