// A renderer with its own mesh and blend-shape weights (percent, unclamped). Characters are
// built of rigid parts, so there is no bone skinning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace zel {

class SkinnedMeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& r);
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m);

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    // The mesh with the current weights applied (what is drawn), shared with the other
    // renderers of the same mesh and the same weights.
    Mesh* bakedMesh();

    Mesh* drawMesh() override { return bakedMesh(); }
    void PrepareDraw() override { bakedMesh(); }

private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Mesh> baked_;
    std::vector<float> weights_;
    std::vector<Vec3> scratchV_, scratchN_;
    bool dirty_ = true;
};

}  // namespace zel
