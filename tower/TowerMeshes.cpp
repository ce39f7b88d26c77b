// The tower's generated meshes and their registration as "procedural:<name>".
#include "tower/TowerMeshes.h"

#include <cmath>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFile.h"

namespace zel {

namespace {

// Builds the tower's meshes in code: a cloth that can dip, a banded column, a row of spikes and a
// round target. Each builder function fills a fresh MeshBuilder, so calls share no state, and the
// versions without colours forward default ones. Annulus and Wall are the common pieces; they
// append to whatever the builder already holds and count their indices from its current size, so a
// shape is made by calling them one after another.
constexpr float kTau = 2.0f * math::kPi;

// A flat ring (or disc when r0 = 0) at height y, facing up or down, in one colour.
void Annulus(MeshBuilder& b, float r0, float r1, float y, bool up, Color col, int seg) {
    Vec3 nn = up ? Vec3(0, 1, 0) : Vec3(0, -1, 0);
    uint32_t base = static_cast<uint32_t>(b.v.size());
    // Runs to seg inclusive: the last pair repeats the first position, so the quads below can use
    // i + 1 without wrapping.
    for (int i = 0; i <= seg; ++i) {
        float a = kTau * static_cast<float>(i) / static_cast<float>(seg);
        Vec3 d{std::sin(a), 0, std::cos(a)};
        b.Add(d * r0 + Vec3(0, y, 0), nn, {0, 0}, col);
        b.Add(d * r1 + Vec3(0, y, 0), nn, {1, 0}, col);
    }
    // Vertices lie in inner, outer pairs, so quad i joins pair i to pair i + 1. With r0 = 0 the
    // inner points coincide and each quad shrinks to one triangle.
    for (uint32_t i = 0; i < static_cast<uint32_t>(seg); ++i)
        b.Quad(base + 2 * i, base + 2 * i + 1, base + 2 * i + 3, base + 2 * i + 2);
}

// The outside wall of a cylinder from y0 to y1.
void Wall(MeshBuilder& b, float r, float y0, float y1, Color col, int seg) {
    uint32_t base = static_cast<uint32_t>(b.v.size());
    for (int i = 0; i <= seg; ++i) {
        float a = kTau * static_cast<float>(i) / static_cast<float>(seg);
        Vec3 d{std::sin(a), 0, std::cos(a)};
        // The repeated column at the seam is needed here: the same position carries u = 0 at the
        // start and u = 1 at the end.
        float u = static_cast<float>(i) / static_cast<float>(seg);
        b.Add(d * r + Vec3(0, y0, 0), d, {u, 0}, col);
        b.Add(d * r + Vec3(0, y1, 0), d, {u, 1}, col);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(seg); ++i)
        b.Quad(base + 2 * i, base + 2 * i + 1, base + 2 * i + 3, base + 2 * i + 2);
}

Color Mix(const Color& a, const Color& b, float t) {
    return a * (1 - t) + b * t;
}

}  // namespace

std::shared_ptr<Mesh> TowerMeshes::Cloth() {
    constexpr int kRings = 10, kSeg = 40;
    const Color dark{0.10f, 0.12f, 0.22f, 1}, light{0.22f, 0.26f, 0.42f, 1};
    MeshBuilder b;
    std::vector<Vec3> dip;
    // Dip profile 1 - r^2: deepest in the middle, zero at the rim where the ring holds it.
    auto depth = [](float r) { return 1.0f - r * r; };
    for (int side = 0; side < 2; ++side) {
        bool up = side == 0;
        uint32_t base = static_cast<uint32_t>(b.v.size());
        for (int ring = 0; ring <= kRings; ++ring) {
            float r = static_cast<float>(ring) / kRings;
            // Stitched bands every other ring; the top shows them, the underside is plain.
            Color col = up ? (ring % 2 ? light : dark) : dark;
            // The centre and the first ring share one pale colour, so the middle fan shows a plain
            // spot.
            if (up && ring <= 1) col = Mix(light, Color(0.9f, 0.9f, 0.95f, 1), 0.5f);
            int count = ring == 0 ? 1 : kSeg;
            for (int i = 0; i < count; ++i) {
                float a = kTau * static_cast<float>(i) / kSeg;
                Vec3 p{r * std::sin(a), 0.5f * kClothDip * depth(r), r * std::cos(a)};
                b.Add(p, up ? Vec3(0, 1, 0) : Vec3(0, -1, 0),
                      {0.5f + 0.5f * p.x, 0.5f + 0.5f * p.z}, col);
                // Pushed once for each vertex added, in the same order, so deltas and vertices
                // stay paired. At r = 0.5 the depth is 0.75: the base height is about 0.253 and
                // the delta about -0.506, which half weight cancels to 0.
                dip.push_back({0, -kClothDip * depth(r), 0});
            }
        }
        // Fan in the middle, quads outwards.
        auto idx = [&](int ring, int i) -> uint32_t {
            if (ring == 0) return base;
            // The centre is a single vertex, hence the 1. Ring 2, i = 3 gives base + 1 + 40 + 3 =
            // base + 44; the modulo closes the ring, as i = 40 becomes 0. No seam copy is needed
            // because the texture coordinates come from x and z.
            return base + 1 + static_cast<uint32_t>((ring - 1) * kSeg + (i % kSeg));
        };
        for (int i = 0; i < kSeg; ++i) b.Tri(idx(0, 0), idx(1, i), idx(1, i + 1));
        for (int ring = 1; ring < kRings; ++ring)
            for (int i = 0; i < kSeg; ++i) {
                uint32_t a = idx(ring, i), c = idx(ring, i + 1), d = idx(ring + 1, i + 1),
                         e = idx(ring + 1, i);
                b.Quad(a, c, d, e);
            }
    }
    std::shared_ptr<Mesh> m = b.Finish("trampolineCloth");
    m->AddBlendShapeFrame("dip", 100.0f, std::move(dip));
    return m;
}

std::shared_ptr<Mesh> TowerMeshes::Column() {
    return Column({0.36f, 0.42f, 0.85f, 1}, {0.46f, 0.54f, 0.95f, 1});
}

std::shared_ptr<Mesh> TowerMeshes::Column(const Color& a, const Color& bcol) {
    constexpr int kSeg = 40, kBands = 16;
    MeshBuilder b;
    for (int band = 0; band < kBands; ++band) {
        // Sixteen bands of height 0.125: band 0 spans -1 to -0.875. Each has its own vertices, so
        // colours change sharply at the edges instead of blending.
        float y0 = -1.0f + 2.0f * band / kBands, y1 = -1.0f + 2.0f * (band + 1) / kBands;
        Wall(b, 0.5f, y0, y1, band % 2 ? a : bcol, kSeg);
    }
    Annulus(b, 0, 0.5f, 1.0f, true, Color(0.95f, 0.75f, 0.25f, 1), kSeg);
    Annulus(b, 0, 0.5f, -1.0f, false, a, kSeg);
    return b.Finish("towerColumn");
}

std::shared_ptr<Mesh> TowerMeshes::SpikeRow() {
    constexpr int kSpikes = 5, kSeg = 12;
    const float radius = 0.18f, length = 0.6f;
    const Color tip{1.0f, 0.9f, 0.85f, 1}, foot{1, 1, 1, 1};
    MeshBuilder b;
    for (int s = 0; s < kSpikes; ++s) {
        // Centres fall at -0.8, -0.4, 0, 0.4 and 0.8; with radius 0.18, neighbours stay 0.04
        // apart.
        float x = -1.0f + 2.0f * (s + 0.5f) / kSpikes;
        for (int i = 0; i < kSeg; ++i) {
            float a0 = kTau * i / kSeg, a1 = kTau * (i + 1) / kSeg;
            Vec3 p0{x + radius * std::cos(a0), radius * std::sin(a0), 0};
            Vec3 p1{x + radius * std::cos(a1), radius * std::sin(a1), 0};
            Vec3 apex{x, 0, length};
            // Smooth sides: each foot vertex leans its normal out and towards the tip.
            auto side = [&](float a) {
                // The side runs from foot to tip along (-radius cos a, -radius sin a, length); a z
                // part of radius / length makes the dot product with it zero, so the normal is
                // square to the slope.
                return glm::normalize(Vec3(std::cos(a), std::sin(a), radius / length));
            };
            uint32_t i0 = b.Add(p0, side(a0), {0, 0}, foot);
            uint32_t i1 = b.Add(p1, side(a1), {1, 0}, foot);
            // The tip has no single normal, so each segment adds its own apex vertex with the
            // normal of its middle angle.
            uint32_t i2 = b.Add(apex, side(0.5f * (a0 + a1)), {0.5f, 1}, tip);
            b.Tri(i0, i1, i2);
        }
    }
    return b.Finish("spikeRow");
}

std::shared_ptr<Mesh> TowerMeshes::FinishTarget() {
    return FinishTarget({0.92f, 0.22f, 0.25f, 1}, {0.97f, 0.96f, 0.92f, 1});
}

std::shared_ptr<Mesh> TowerMeshes::FinishTarget(const Color& red, const Color& white) {
    constexpr int kSeg = 48, kRings = 5;
    MeshBuilder b;
    for (int ring = 0; ring < kRings; ++ring) {
        float r0 = static_cast<float>(ring) / kRings, r1 = static_cast<float>(ring + 1) / kRings;
        // The odd ring count puts the first colour both in the centre and on the rim. Using the
        // same kSeg for rings and wall keeps their edge points together.
        Annulus(b, r0, r1, 0.5f, true, ring % 2 ? white : red, kSeg);
    }
    Wall(b, 1.0f, -0.5f, 0.5f, Color(0.85f, 0.85f, 0.9f, 1), kSeg);
    Annulus(b, 0, 1.0f, -0.5f, false, Color(0.5f, 0.5f, 0.6f, 1), kSeg);
    return b.Finish("finishTarget");
}

}  // namespace zel
