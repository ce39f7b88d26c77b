// Renderer materials, bounds and registration.
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderModule.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"

namespace zel {

// Keeps a renderer's material list, works out its world box and ties its registration with the
// render module to the enabled state. The registered_ flag links OnEnable, OnDisable and this
// destructor: it makes repeated calls harmless, and the destructor unregisters only if OnDisable
// has not already done so. The ownsInstance_ flag does the same for the first material, telling
// materialInstance whether slot 0 is already a private copy.
Renderer::~Renderer() {
    // Registered means enabled on an object, so the object and its world are still there.
    if (registered_)
        if (auto* m = gameObject().world().FindModule<RenderModule>()) m->Unregister(*this);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
}

// Clearing ownsInstance_ makes the next materialInstance call copy again, so a newly assigned
// shared material is not edited in place.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_[0] = std::move(m);
    ownsInstance_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    ownsInstance_ = false;
}

std::shared_ptr<Material> Renderer::materialInstance() {
    if (materials_.empty()) return nullptr;
    if (!ownsInstance_ && materials_[0]) {
        auto copy = std::make_shared<Material>(*materials_[0]);
        copy->name = materials_[0]->name + " (Instance)";
        materials_[0] = std::move(copy);
        ownsInstance_ = true;
    }
    return materials_[0];
}

// The raw pointer is kept alive by slot 0, so do not hold it across a SetSharedMaterial call.
Material* Renderer::material() {
    return materialInstance().get();
}

Mat4 Renderer::drawMatrix() const {
    return transform().localToWorldMatrix();
}

Bounds Renderer::localBounds() const {
    auto* self = const_cast<Renderer*>(this);
    Mesh* m = self->drawMesh();
    return m ? m->bounds() : Bounds{};
}

// Example: half sizes (2,1,1) turned 90 degrees about z give (1,2,1), which is doubled because
// Bounds takes a full size.
Bounds Renderer::bounds() const {
    Bounds lb = localBounds();
    Mat4 m = drawMatrix();
    Vec3 c = math::TransformPoint(m, lb.center);
    Vec3 e = lb.Extents();
    // Extents of a transformed box: sum of absolute axis contributions.
    Vec3 ext = glm::abs(Vec3(m[0])) * e.x + glm::abs(Vec3(m[1])) * e.y + glm::abs(Vec3(m[2])) * e.z;
    return {c, ext * 2.0f};
}

void Renderer::OnEnable() {
    if (registered_) return;
    world().Module<RenderModule>().Register(*this);
    registered_ = true;
}

void Renderer::OnDisable() {
    if (!registered_) return;
    world().Module<RenderModule>().Unregister(*this);
    registered_ = false;
}

}  // namespace zel
