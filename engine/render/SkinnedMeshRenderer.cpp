// Blend-shape deformation into a mesh drawn by every renderer of the same mesh and weights,
// redone only when a weight changes.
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
    if (!dirty_ && baked_) return baked_.get();
    dirty_ = false;
    std::vector<Mesh::Bake>& bakes = mesh_->bakes();
    std::erase_if(bakes, [](const Mesh::Bake& b) { return b.mesh.expired(); });
    auto same = [](const std::weak_ptr<Mesh>& w, const std::shared_ptr<Mesh>& m) {
        return !w.owner_before(m) && !m.owner_before(w);
    };
    for (const Mesh::Bake& b : bakes)
        if (b.weights == weights_) {
            baked_ = b.mesh.lock();  // ours stays if it is this one; else it goes unless shared
            return baked_.get();
        }
    // A bake of our own is rewritten in place; one shared with others is left to them.
    if (!baked_ || baked_.use_count() > 1) {
        baked_ = std::make_shared<Mesh>(*mesh_);
        baked_->ClearBlendShapes();
        baked_->MarkDynamic();
        bakes.push_back({{}, baked_});
    }
    mesh_->ApplyBlendShapes(weights_.data(), static_cast<int>(weights_.size()), scratchV_,
                            scratchN_);
    // Swapping keeps both buffers' capacity, so steady weight changes allocate nothing.
    baked_->SwapVertices(scratchV_);
    baked_->SwapNormals(scratchN_);
    for (Mesh::Bake& b : bakes)
        if (same(b.mesh, baked_)) b.weights = weights_;
    return baked_.get();
}

ZEL_COMPONENT(SkinnedMeshRenderer) {
    r.Property("mesh", &SkinnedMeshRenderer::SetSharedMesh);
    r.Property("material", &Renderer::SetSharedMaterial);
    r.Property("materials", &Renderer::SetSharedMaterials);
}

}  // namespace zel
