// MeshCollider: convex hull or static triangle mesh built from the collider's geometry, with the
// object's scale baked in. Colliders of one mesh share its triangles, and at the same scale
// Bullet's vertex and index arrays and bounding-volume tree too: a tower's many trampoline rings
// cost one copy instead of one each.
#include "engine/physics/MeshCollider.h"

#include <memory>
#include <utility>

#include "engine/physics/PhysicsProxies.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace zel {

namespace {

// Bullet's arrays of one geometry at one scale, and the tree over them, built once by the first
// shape and lent to the others.
struct ScaledTriangles {
    std::vector<float> vertices;  // x, y, z per vertex, scaled
    std::vector<int> indices;     // three per triangle; triangles with a bad index left out
    btTriangleIndexVertexArray array;
    std::unique_ptr<btBvhTriangleMeshShape> first;  // owns the tree
};

// A collider's shape: Bullet's triangle-mesh shape over shared arrays and tree, keeping them.
class SharedTriangleMeshShape final : public btBvhTriangleMeshShape {
public:
    explicit SharedTriangleMeshShape(std::shared_ptr<ScaledTriangles> t)
        : btBvhTriangleMeshShape(&t->array, true, false), t_(std::move(t)) {
        setOptimizedBvh(t_->first->getOptimizedBvh());
    }

private:
    std::shared_ptr<ScaledTriangles> t_;
};

std::shared_ptr<ScaledTriangles> Scale(const std::vector<Vec3>& v,
                                       const std::vector<uint32_t>& tris, const Vec3& scale) {
    auto t = std::make_shared<ScaledTriangles>();
    const size_t n = v.size();
    t->vertices.reserve(3 * n);
    for (const Vec3& p : v) {
        const btVector3 s = ToBt(p * scale);
        t->vertices.insert(t->vertices.end(), {s.x(), s.y(), s.z()});
    }
    t->indices.reserve(tris.size() - tris.size() % 3);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
        if (a >= n || b >= n || c >= n) continue;  // a bad index drops that triangle only
        t->indices.insert(t->indices.end(),
                          {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (t->indices.empty()) return nullptr;
    btIndexedMesh m;
    m.m_numTriangles = static_cast<int>(t->indices.size() / 3);
    m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(t->indices.data());
    m.m_triangleIndexStride = 3 * sizeof(int);
    m.m_numVertices = static_cast<int>(n);
    m.m_vertexBase = reinterpret_cast<const unsigned char*>(t->vertices.data());
    m.m_vertexStride = 3 * sizeof(float);
    m.m_indexType = PHY_INTEGER;
    m.m_vertexType = PHY_FLOAT;
    t->array.addIndexedMesh(m, PHY_INTEGER);
    t->first = std::make_unique<btBvhTriangleMeshShape>(&t->array, true);
    return t;
}

btCollisionShape* Hull(const std::vector<Vec3>& v, const Vec3& scale) {
    auto* hull = new btConvexHullShape();
    for (const Vec3& p : v) hull->addPoint(ToBt(p * scale), false);
    if (v.empty()) hull->addPoint(btVector3(0, 0, 0), false);
    hull->setMargin(0.01f);  // the margin lies outside the hull
    hull->recalcLocalAabb();
    return hull;
}

const std::vector<Vec3> kNoVertices;
const std::vector<uint32_t> kNoTriangles;

}  // namespace

struct ColliderTriangles {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    uint64_t meshVersion = 0;  // of the mesh they were taken from
    // Made for the scales asked so far, kept while a shape uses them.
    std::vector<std::pair<Vec3, std::weak_ptr<ScaledTriangles>>> scaled;
};

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    if (!mesh_) return SetMesh({}, {});
    // The triangles as the mesh holds them now, shared with the other colliders of this mesh.
    std::shared_ptr<ColliderTriangles> g = mesh_->colliderTriangles().lock();
    if (!g || g->meshVersion != mesh_->version()) {
        g = std::make_shared<ColliderTriangles>();
        g->vertices = mesh_->vertices();
        g->triangles = mesh_->AllTriangles();
        g->meshVersion = mesh_->version();
        mesh_->colliderTriangles() = g;
    }
    geometry_ = std::move(g);
    ++meshVersion_;
}

void MeshCollider::OnEnable() {
    if (!mesh_ && vertices().empty())
        if (auto* f = GetComponent<MeshFilter>(); f && f->sharedMesh())
            SetSharedMesh(f->sharedMesh());
    Collider::OnEnable();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles) {
    auto g = std::make_shared<ColliderTriangles>();
    g->vertices = std::move(vertices);
    g->triangles = std::move(triangles);
    geometry_ = std::move(g);
    ++meshVersion_;
}

const std::vector<Vec3>& MeshCollider::vertices() const {
    return geometry_ ? geometry_->vertices : kNoVertices;
}
const std::vector<uint32_t>& MeshCollider::triangles() const {
    return geometry_ ? geometry_->triangles : kNoTriangles;
}

btCollisionShape* MeshCollider::BuildShape(const Vec3& scale) const {
    const std::vector<Vec3>& v = vertices();
    if (convex || triangles().size() < 3) return Hull(v, scale);
    std::shared_ptr<ScaledTriangles> t;
    auto& scaled = geometry_->scaled;
    std::erase_if(scaled, [](const auto& e) { return e.second.expired(); });
    for (const auto& [s, weak] : scaled)
        if (s == scale) t = weak.lock();
    if (!t) {
        t = Scale(v, geometry_->triangles, scale);
        if (!t) {  // no triangle left: a point
            auto* hull = new btConvexHullShape();
            hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            return hull;
        }
        scaled.emplace_back(scale, t);
    }
    return new SharedTriangleMeshShape(std::move(t));
}

ZEL_COMPONENT(MeshCollider) {
    Collider::DescribeBase(r);
    r.Field("convex", &MeshCollider::convex);
    r.Property("sharedMesh", &MeshCollider::SetSharedMesh);
}

}  // namespace zel
