// The debug line queue.
#include "engine/render/Gizmos.h"

#include <cmath>

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace zel {
namespace {
// Collects debug lines in a per-world queue and draws them as one line mesh. Shapes break down
// into DrawLine calls, which append two points and two matching colours per line. GizmoLines::Draw
// copies the queue without emptying it, so the same lines can be drawn again until Clear runs.
struct Queue {
    std::vector<Vec3> points;
    std::vector<Color> colors;
    bool enabled = false;
};
WorldLocal<Queue> gQueue;
}  // namespace

bool Gizmos::enabled() {
    return gQueue->enabled;
}
void Gizmos::SetEnabled(bool on) {
    gQueue->enabled = on;
}

void Gizmos::DrawLine(const Vec3& from, const Vec3& to) {
    Queue& q = *gQueue;
    const Mat4& m = *matrix;
    // The matrix is applied as the line is queued, so changing it later leaves queued lines where
    // they are.
    q.points.push_back(math::TransformPoint(m, from));
    q.points.push_back(math::TransformPoint(m, to));
    q.colors.push_back(*color);
    q.colors.push_back(*color);
}

void Gizmos::DrawWireCube(const Vec3& c, const Vec3& size) {
    Vec3 h = size * 0.5f;
    Vec3 k[8];
    // Bits 0, 1 and 2 of the index pick the positive side in x, y and z: corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        k[i] = c + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Each edge joins corners whose indices differ in one bit: four along x, then y, then z.
    const int e[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (auto& p : e) DrawLine(k[p[0]], k[p[1]]);
}

void Gizmos::DrawWireSphere(const Vec3& c, float r) {
    const int n = 24;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < n; ++i) {
            float a0 = static_cast<float>(i) / n * 2 * math::kPi;
            // At i = 23 this reaches a full turn, closing the circle.
            float a1 = static_cast<float>(i + 1) / n * 2 * math::kPi;
            auto at = [&](float a) {
                Vec3 v(0.0f);
                // Axis 0 gives the circle in the yz plane.
                v[(axis + 1) % 3] = std::cos(a) * r;
                v[(axis + 2) % 3] = std::sin(a) * r;
                return c + v;
            };
            DrawLine(at(a0), at(a1));
        }
}

const std::vector<Vec3>& Gizmos::points() {
    return gQueue->points;
}
const std::vector<Color>& Gizmos::colors() {
    return gQueue->colors;
}

void Gizmos::Clear() {
    gQueue->points.clear();
    gQueue->colors.clear();
}

GizmoLines::GizmoLines() = default;
GizmoLines::~GizmoLines() = default;

void GizmoLines::Draw() {
    if (Gizmos::lineCount() == 0) return;
    if (!material_) {
        material_ = std::make_shared<Material>("Hidden/Lines");
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = "gizmo lines";
        mesh_->MarkDynamic();
        mesh_->SetIndexFormat(IndexFormat::UInt32);
    }
    points_.assign(Gizmos::points().begin(), Gizmos::points().end());
    colors_.assign(Gizmos::colors().begin(), Gizmos::colors().end());
    indices_.resize(points_.size());
    // Rewritten in full each time, since the swap below gives the previous array away.
    for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<uint32_t>(i);
    mesh_->SwapVertices(points_);
    mesh_->SwapColors(colors_);
    mesh_->SwapIndices(indices_, MeshTopology::Lines);
    // Identity, because the points were already transformed when queued.
    if (material_->shader()) Graphics::DrawMesh(*mesh_, 0, Mat4(1.0f), *material_);
}

}  // namespace zel
