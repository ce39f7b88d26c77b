// Blend-shape deformation into a per-renderer mesh, redone only when a weight changes.
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    baked_.reset();
    weights_.assign(mesh_ ? static_cast<size_t>(mesh_->blendShapeCount()) : 0, 0.0f);
    dirty_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights_.size())
               ? weights_[static_cast<size_t>(index)]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= static_cast<int>(weights_.size())) return;
    if (weights_[static_cast<size_t>(index)] == weight) return;
    weights_[static_cast<size_t>(index)] = weight;
    dirty_ = true;
}

Mesh* SkinnedMeshRenderer::bakedMesh() {
    if (!mesh_) return nullptr;
    if (!baked_) {
        baked_ = std::make_unique<Mesh>(*mesh_);
        baked_->ClearBlendShapes();
        baked_->MarkDynamic();
        dirty_ = true;
    }
    if (dirty_) {
        mesh_->ApplyBlendShapes(weights_.data(), static_cast<int>(weights_.size()), scratchV_,
                                scratchN_);
        // Swapping keeps both buffers' capacity, so steady weight changes allocate nothing.
        baked_->SwapVertices(scratchV_);
        baked_->SwapNormals(scratchN_);
        dirty_ = false;
    }
    return baked_.get();
}

ZEL_COMPONENT(SkinnedMeshRenderer) {
    r.Property("mesh", &SkinnedMeshRenderer::SetSharedMesh);
    r.Property("material", &Renderer::SetSharedMaterial);
    r.Property("materials", &Renderer::SetSharedMaterials);
}

}  // namespace zel
