// MeshBuilder: vertices, winding and the finished mesh.
#include "engine/render/MeshBuilder.h"

#include <utility>

#include "engine/render/Mesh.h"

namespace zel {

// Gathers vertices in parallel lists and hands back their indices, which Tri winds along the
// corner normals, until Finish moves the geometry into a Mesh.
uint32_t MeshBuilder::Add(const Vec3& p, const Vec3& normal, const Vec2& t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
}

uint32_t MeshBuilder::Add(const Vec3& p, const Vec3& normal, const Vec2& t, const Color& c) {
    colors.push_back(c);
    return Add(p, normal, t);
}

void MeshBuilder::Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    // The summed normals judge the face by its three corners together: with f = (0, 0, -1) and
    // normals of (0, 0, 1) the dot product is -3, so b and c swap.
    if (glm::dot(f, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
}

std::shared_ptr<Mesh> MeshBuilder::Finish(const char* name) {
    // The mesh keeps these for its life: no room left over from growing them.
    v.shrink_to_fit();
    n.shrink_to_fit();
    uv.shrink_to_fit();
    colors.shrink_to_fit();
    tris.shrink_to_fit();
    auto m = std::make_shared<Mesh>();
    m->name = name;
    if (v.size() > 65535) m->SetIndexFormat(IndexFormat::UInt32);
    // Must be compared before v is moved from, as that empties it.
    bool coloured = colors.size() == v.size();
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    if (coloured) m->SetColors(std::move(colors));
    m->SetTriangles(std::move(tris));
    m->RecalculateTangents();
    return m;
}

}  // namespace zel
