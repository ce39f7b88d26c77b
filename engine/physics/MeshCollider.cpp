// MeshCollider: convex hull or static triangle mesh built from the collider's own copy of the
// geometry, with the object's scale baked in.
#include "engine/physics/MeshCollider.h"

#include <memory>

#include "engine/physics/PhysicsProxies.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace zel {
namespace {

// Bullet's triangle-mesh shape only points at its triangles; this one keeps them.
class OwnedTriangleMeshShape final : public btBvhTriangleMeshShape {
public:
    explicit OwnedTriangleMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

private:
    std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    if (mesh_)
        SetMesh(mesh_->vertices(), mesh_->AllTriangles());
    else
        SetMesh({}, {});
}

void MeshCollider::OnEnable() {
    if (!mesh_ && vertices_.empty())
        if (auto* f = GetComponent<MeshFilter>(); f && f->sharedMesh())
            SetSharedMesh(f->sharedMesh());
    Collider::OnEnable();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ++meshVersion_;
}

btCollisionShape* MeshCollider::BuildShape(const Vec3& scale) const {
    if (convex || triangles_.size() < 3) {
        auto* hull = new btConvexHullShape();
        for (const Vec3& v : vertices_) hull->addPoint(ToBt(v * scale), false);
        if (vertices_.empty()) hull->addPoint(btVector3(0, 0, 0), false);
        hull->setMargin(0.01f);  // the margin lies outside the hull
        hull->recalcLocalAabb();
        return hull;
    }
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    size_t n = vertices_.size();
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a >= n || b >= n || c >= n) continue;  // a bad index drops that triangle only
        mesh->addTriangle(ToBt(vertices_[a] * scale), ToBt(vertices_[b] * scale),
                          ToBt(vertices_[c] * scale), false);
    }
    if (mesh->getNumTriangles() == 0) {
        auto* hull = new btConvexHullShape();
        hull->addPoint(btVector3(0, 0, 0), false);
        hull->recalcLocalAabb();
        return hull;
    }
    return new OwnedTriangleMeshShape(std::move(mesh));
}

ZEL_COMPONENT(MeshCollider) {
    Collider::DescribeBase(r);
    r.Field("convex", &MeshCollider::convex);
    r.Property("sharedMesh", &MeshCollider::SetSharedMesh);
}

}  // namespace zel
