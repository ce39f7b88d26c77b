// Trail point recording and the ribbon mesh.
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// Records where the object has been and turns that into a ribbon mesh. LateUpdate drops expired
// points and adds new ones; PrepareDraw rebuilds the arrays from them and swaps them into the
// mesh, so it must run before drawMesh and bounds can reflect the current trail. Both vertices of
// a pair lie on the centre line, with the direction in the normals and a signed half width in the
// tangents, so the mesh itself has no width until those are applied.
TrailRenderer::TrailRenderer() : mesh_(std::make_unique<Mesh>()) {
    mesh_->name = "trail";
    mesh_->MarkDynamic();
    mesh_->SetIndexFormat(IndexFormat::UInt32);
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::OnCreate() {
    if (materials_.empty()) {
        std::string error;
        SetSharedMaterial(world().assets().Load<Material>("builtin:trail", error));
    }
    ReserveForTime();
}

// At most one point a frame lives for `time`: room for that at 120 frames a second, in both
// sets of buffers the mesh swap passes back and forth, so drawing a grown trail allocates
// nothing.
void TrailRenderer::ReserveForTime() {
    // With time = 1 this is 122 points, 244 vertices and 732 indices. The clamp limits only the
    // reservation; a longer trail still works, but its vectors may grow.
    size_t points = static_cast<size_t>(std::clamp(time, 0.0f, 10.0f) * 120.0f) + 2;
    points_.reserve(points);
    size_t verts = points * 2, indices = points * 6;
    verts_.reserve(verts), dirs_.reserve(verts), widths_.reserve(verts), colors_.reserve(verts),
        uvs_.reserve(verts), indices_.reserve(indices);
    mesh_->Reserve(verts, indices);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail switched back on starts where its object is now.
    Clear();
}

void TrailRenderer::Clear() {
    points_.clear();
}

void TrailRenderer::LateUpdate() {
    double now = world().time.timeExact;
    // Points older than the trail's time fall off the tail.
    size_t drop = 0;
    while (drop < points_.size() && now - points_[drop].time > time) ++drop;
    // Points are stored oldest first, so the expired ones form a prefix and go in one erase.
    if (drop) points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
    // Ageing has already run, so a trail that stops emitting still shrinks away.
    if (!emitting) return;
    Vec3 p = transform().position();
    // Distance is taken from the last recorded point, not the last frame, so slow movement adds
    // up: at 0.04 a frame with a minimum of 0.1, the third frame records.
    if (points_.empty() || glm::length(p - points_.back().position) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::PrepareDraw() {
    // The recorded points plus the object's current position as the head.
    size_t n = points_.size();
    Vec3 head = transform().position();
    // A head lying on the newest point is left out, as it would add a segment of no length.
    bool addHead = emitting && (n == 0 || glm::length(head - points_.back().position) > 1e-6f);
    size_t count = n + (addHead ? 1 : 0);
    verts_.resize(count * 2);
    dirs_.resize(count * 2);
    widths_.resize(count * 2);
    colors_.resize(count * 2);
    uvs_.resize(count * 2);
    indices_.resize(count > 1 ? (count - 1) * 6 : 0);
    if (count < 2) {
        // One point makes no ribbon. The emptied arrays are still swapped in below, which removes
        // the mesh's earlier triangles.
        verts_.clear(), dirs_.clear(), widths_.clear(), colors_.clear(), uvs_.clear(),
            indices_.clear();
        bounds_ = {};
    } else {
        double now = world().time.timeExact;
        auto at = [&](size_t i) { return i < n ? points_[i].position : head; };
        Vec3 mn = at(0), mx = at(0);
        for (size_t i = 0; i < count; ++i) {
            Vec3 p = at(i);
            // Direction points to the next, newer point; the last has none and reuses the segment
            // before it, which exists because count is at least 2.
            Vec3 d = i + 1 < count ? at(i + 1) - p : p - at(i - 1);
            // 0 at the head, 1 at a point as old as the trail's time.
            float age =
                i < n && time > 0 ? static_cast<float>((now - points_[i].time) / time) : 0.0f;
            age = std::clamp(age, 0.0f, 1.0f);
            // With the default widths, a point of age 0.5 gets 0.5 * (0.5 - 0.25) = 0.125 on each
            // side.
            float half = 0.5f * (startWidth + (endWidth - startWidth) * age);
            Color c = startColor * (1.0f - age) + endColor * age;
            // Runs from 1 at the oldest point to 0 at the newest, by index and not by distance.
            float u = 1.0f - static_cast<float>(i) / static_cast<float>(count - 1);
            for (int side = 0; side < 2; ++side) {
                size_t v = i * 2 + static_cast<size_t>(side);
                verts_[v] = p;
                dirs_[v] = d;
                widths_[v] = Vec4(0, 0, 0, side ? half : -half);
                colors_[v] = c;
                uvs_[v] = Vec2(u, static_cast<float>(side));
            }
            if (i + 1 < count) {
                uint32_t b = static_cast<uint32_t>(i * 2);
                // Two triangles join this pair to the next: for i = 1 they are 2, 3, 5 and 2, 5,
                // 4.
                const uint32_t q[6] = {b, b + 1, b + 3, b, b + 3, b + 2};
                std::copy(q, q + 6, &indices_[i * 6]);
            }
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        // The box so far covers only the centre line; padding by the full larger width leaves room
        // for the half width on either side.
        float w = std::max(startWidth, endWidth);
        bounds_ = Bounds::FromMinMax(mn - Vec3(w), mx + Vec3(w));
    }
    // After the swaps these members hold the mesh's previous buffers, so their contents are stale
    // until the next call resizes and rewrites them.
    mesh_->SwapVertices(verts_);
    mesh_->SwapNormals(dirs_);
    mesh_->SwapTangents(widths_);
    mesh_->SwapColors(colors_);
    mesh_->SwapUVs(uvs_);
    mesh_->SwapIndices(indices_, MeshTopology::Triangles);
}

Mesh* TrailRenderer::drawMesh() {
    return mesh_->triangles().empty() ? nullptr : mesh_.get();
}

ZEL_COMPONENT(TrailRenderer) {
    r.Field("time", &TrailRenderer::time);
    r.Field("startWidth", &TrailRenderer::startWidth);
    r.Field("endWidth", &TrailRenderer::endWidth);
    r.Field("startColor", &TrailRenderer::startColor);
    r.Field("endColor", &TrailRenderer::endColor);
    r.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    r.Field("emitting", &TrailRenderer::emitting);
    r.Property("material", &Renderer::SetSharedMaterial);
    r.Method("Clear", &TrailRenderer::Clear);
}

}  // namespace zel
