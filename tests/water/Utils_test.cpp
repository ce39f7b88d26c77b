// Utils: the surface grid and the side walls (counts, order, attributes, facing, rounding, the
// one-cell floor and wide indices) and the wire outlines.
#include "water/Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/Gizmos.h"
#include "engine/render/Mesh.h"
#include "support/Expect.h"
#include "support/HeadlessApp.h"

using namespace zel;
using zel::test::ExpectVec;

namespace {

// Every triangle's (p1 − p0) × (p2 − p0), normalised.
std::vector<Vec3> FaceNormals(const Mesh& m) {
    // The winding order decides the sign, which is how the tests below check facing. A triangle
    // without area would give NaN here, as its cross product has no length to divide by.
    std::vector<Vec3> out;
    const auto& t = m.triangles();
    const auto& v = m.vertices();
    // Comparing i + 2 with the size, rather than subtracting from it, keeps an empty list from
    // wrapping the unsigned value round.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        out.push_back(glm::normalize(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]])));
    return out;
}

// Ten by six cells need 11 × 7 = 77 vertices and 60 × 2 = 120 triangles. x runs fastest, so a step
// of one row along z adds 11 to the index.
TEST(LiquidMesh, GridOfTenBySixInRowOrder) {
    auto m = Utils::GenerateLiquidMesh(10, 6, 1);
    ASSERT_EQ(m->vertexCount(), 77);
    ASSERT_EQ(m->triangles().size(), 120u * 3);
    ExpectVec(m->vertices()[0], {-5, 0, -3}, 1e-5f, "vertex 0");
    ExpectVec(m->vertices()[76], {5, 0, 3}, 1e-5f, "vertex 76");
    ExpectVec(m->vertices()[11], {-5, 0, -2}, 1e-5f, "row 1 starts at vertex 11");
    EXPECT_EQ(m->uv()[0], Vec2(0, 0));
    EXPECT_NEAR(m->uv()[76].x, 1.0f, 1e-6f);
    EXPECT_NEAR(m->uv()[76].y, 1.0f, 1e-6f);
    const std::vector<uint32_t> firstCell(m->triangles().begin(), m->triangles().begin() + 6);
    // With a the cell's first vertex and b = a + 11 the one a row further, the triangles are (a,
    // b, b + 1) and (a, b + 1, a + 1). Going along z before x makes the cross product point to +y.
    EXPECT_EQ(firstCell, (std::vector<uint32_t>{0, 11, 12, 0, 12, 1}));
    // The last cell: a = 5·11 + 9 = 64, b = 75.
    const std::vector<uint32_t> lastCell(m->triangles().end() - 6, m->triangles().end());
    EXPECT_EQ(lastCell, (std::vector<uint32_t>{64, 75, 76, 64, 76, 65}));
    for (const Vec3& n : FaceNormals(*m)) ExpectVec(n, {0, 1, 0}, 1e-5f, "every triangle faces up");
    for (const Vec3& n : m->normals()) ExpectVec(n, {0, 1, 0}, 1e-5f, "recomputed normals stay up");
    EXPECT_EQ(m->tangents().size(), 77u);
    EXPECT_EQ(m->indexFormat(), IndexFormat::UInt16);
    ExpectVec(m->bounds().size, {10, 0, 6}, 1e-5f, "bounds");
}

TEST(LiquidMesh, CellCountsRoundHalfToEvenAndNeverReachZero) {
    struct Case {
        float width, length, cell;
        int nx, nz;
    } cases[] = {
        {2.5f, 1, 1, 2, 1},  // the half goes to the even neighbour
        {3.5f, 1, 1, 4, 1},
        {10, 6, 0.7f, 14, 9},   // 14.29 and 8.57
        {0.5f, 0.3f, 1, 1, 1},  // at most half a cell: one cell, not a division by zero
        {10, 6, 0, 1, 1},       // no cell size: one cell, not infinitely many
        {10, 6, -1, 1, 1},
        {0, 0, 0, 1, 1},                                                    // 0 / 0
        {10, 6, 1e-45f, 1, 1},                                              // an infinite count
        {10, 6, 1e-30f, Utils::kMaxCellsPerSide, Utils::kMaxCellsPerSide},  // a huge one
    };
    // Each case checks the rounded cell counts through the sizes of the arrays, then the corners,
    // which must not move with the rounding.
    for (const Case& c : cases) {
        auto m = Utils::GenerateLiquidMesh(c.width, c.length, c.cell);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.length << " / " << c.cell);
        EXPECT_EQ(m->vertexCount(), (c.nx + 1) * (c.nz + 1));
        EXPECT_EQ(m->triangles().size(), static_cast<size_t>(2 * c.nx * c.nz * 3));
        // The grid spans the requested size exactly; only the cell size is approximate.
        ExpectVec(m->vertices().front(), {-c.width / 2, 0, -c.length / 2}, 1e-5f, "first corner");
        ExpectVec(m->vertices().back(), {c.width / 2, 0, c.length / 2}, 1e-5f, "last corner");
        // The step is the width divided by the rounded count, not the requested cell: 10 / 14 =
        // 0.714 where 0.7 was asked for. With a single cell, vertex 1 is already the far end of
        // the row.
        ExpectVec(m->vertices()[1], {-c.width / 2 + c.width / c.nx, 0, -c.length / 2}, 1e-5f,
                  "second vertex one cell along x");
    }
}

TEST(LiquidMesh, MoreThan65535VerticesUseWideIndices) {
    // 300 × 300 cells: 90 601 vertices.
    auto m = Utils::GenerateLiquidMesh(300, 300, 1);
    ASSERT_EQ(m->vertexCount(), 301 * 301);
    EXPECT_EQ(m->indexFormat(), IndexFormat::UInt32);
    // 299 × 301 + 300 = 90 299. Cut to 16 bits it would read 24 763 and point at an unrelated
    // vertex.
    EXPECT_EQ(m->triangles().back(), 299u * 301 + 300);  // a + 1 of the last cell, unwrapped
    EXPECT_EQ(*std::max_element(m->triangles().begin(), m->triangles().end()), 301u * 301 - 1);
    // 255² = 65 025 vertices still fit 16 bits; 256² = 65 536 do not.
    EXPECT_EQ(Utils::GenerateLiquidMesh(254, 254, 1)->indexFormat(), IndexFormat::UInt16);
    // The arguments count cells, and a side has one vertex more than it has cells, so 255 cells
    // give the 256 vertices per side.
    EXPECT_EQ(Utils::GenerateLiquidMesh(255, 255, 1)->indexFormat(), IndexFormat::UInt32);
}

// The side walls come first, with 3 positions along z of 4 vertices each: left bottom, left
// surface, right bottom, right surface. The front and back walls follow with 5 positions along x,
// also 4 each, so 12 + 20 = 32 vertices. Two walls of 2 cells and two of 4 make 12 quads, or 24
// triangles.
TEST(LiquidBodyMesh, FourWallsFacingOutWithFadingAlpha) {
    auto m = Utils::GenerateLiquidBodyMesh(4, 2, 3, 1);
    ASSERT_EQ(m->vertexCount(), 32);
    ASSERT_EQ(m->triangles().size(), 24u * 3);
    const auto& v = m->vertices();
    ExpectVec(v[0], {-2, -3, -1}, 1e-5f, "vertex 0");
    // The corner is stored again for the front wall, because a shared vertex would average the
    // normals of two walls and could not point straight out of either.
    ExpectVec(v[12], {-2, -3, -1}, 1e-5f, "vertex 12 repeats the corner");
    ExpectVec(v[3], {2, 0, -1}, 1e-5f, "vertex 3: right wall, surface edge");
    ExpectVec(v[31], {2, 0, 1}, 1e-5f, "last vertex: back wall, surface edge");
    const std::vector<uint32_t> firstQuads(m->triangles().begin(), m->triangles().begin() + 12);
    EXPECT_EQ(firstQuads, (std::vector<uint32_t>{0, 5, 1, 0, 4, 5, 6, 3, 7, 6, 2, 3}));
    // The side walls take 2 cells × 2 walls × 6 indices = 24, so the front and back walls start
    // there. Opposite walls are wound in opposite senses to face away from each other.
    const std::vector<uint32_t> frontBack(m->triangles().begin() + 24, m->triangles().begin() + 36);
    EXPECT_EQ(frontBack, (std::vector<uint32_t>{12, 13, 17, 12, 17, 16, 18, 19, 15, 18, 15, 14}));

    // Every face points out of the box, and the recomputed normals are the outward ones.
    const auto faces = FaceNormals(*m);
    const auto& t = m->triangles();
    for (size_t i = 0; i < faces.size(); ++i) {
        Vec3 centre = (v[t[3 * i]] + v[t[3 * i + 1]] + v[t[3 * i + 2]]) / 3.0f;
        // The box is centred on the vertical axis, so the horizontal offset of a triangle's centre
        // leans towards the outside of its wall. Only the sign of the dot product counts, so
        // nothing needs normalising.
        Vec3 out = centre - Vec3(0, centre.y, 0);
        EXPECT_GT(glm::dot(faces[i], out), 0.0f) << "triangle " << i;
    }
    for (int i = 0; i < m->vertexCount(); ++i) {
        const Vec3 n = m->normals()[static_cast<size_t>(i)];
        const Vec3 p = v[static_cast<size_t>(i)];
        // Vertices 0 to 11 belong to the side walls and the rest to the front and back, the split
        // that also decides which uv component is checked below.
        if (i < 12)
            ExpectVec(n, {p.x < 0 ? -1.0f : 1.0f, 0, 0}, 1e-5f, "side wall normal");
        else
            ExpectVec(n, {0, 0, p.z < 0 ? -1.0f : 1.0f}, 1e-5f, "front or back wall normal");
        EXPECT_EQ(m->colors()[static_cast<size_t>(i)].a, p.y < 0 ? 1.0f : 0.0f)
            << "alpha 1 along the bottom, 0 along the surface, vertex " << i;
        // Each wall keeps the uv of the surface edge it hangs from: u is 0 or 1 on the left and
        // right walls, v is 0 or 1 on the front and back.
        const Vec2 uv = m->uv()[static_cast<size_t>(i)];
        if (i < 12)
            EXPECT_EQ(uv.x, p.x < 0 ? 0.0f : 1.0f);
        else
            EXPECT_EQ(uv.y, p.z < 0 ? 0.0f : 1.0f);
    }
}

// Both outlines are checked through the queued lines, with no drawing. The plane has an offset
// centre and a quarter turn, so a swapped axis or a reversed rotation would move its first corner.
TEST(WireOutlines, RectangleAndBoxTurnedAboutTheVerticalAxis) {
    test::HeadlessApp app;  // the gizmo queue is the world's
    Gizmos::Clear();
    const Color before = Gizmos::color;
    Utils::DrawWirePlane({1, 2, 3}, 90, 4, 2, Color(0, 1, 0, 1));
    ASSERT_EQ(Gizmos::lineCount(), 4u);
    // (−2, 0, −1) turned 90° (+z towards +x) is (−1, 0, 2).
    ExpectVec(Gizmos::points()[0], Vec3(1, 2, 3) + Vec3(-1, 0, 2), 1e-5f, "first corner");
    EXPECT_EQ(Gizmos::colors()[0], Color(0, 1, 0, 1));
    EXPECT_EQ(Gizmos::color, before) << "the shared gizmo colour is put back";

    // Lines pile up in the queue, so without this the count below would be 16 instead of 12.
    Gizmos::Clear();
    // The heights −3 and 0 bound the box: 4 edges at each level and 4 uprights give 12 lines.
    Utils::DrawWireCube({0, 0, 0}, 0, 4, 2, -3, 0, Color(0, 1, 0, 1));
    ASSERT_EQ(Gizmos::lineCount(), 12u);
    // The start values lie far outside the box and the wrong way round, so an empty point list
    // would fail both checks.
    float lo = 1e9f, hi = -1e9f;
    for (const Vec3& p : Gizmos::points()) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    EXPECT_EQ(lo, -3.0f);
    EXPECT_EQ(hi, 0.0f);
    Gizmos::Clear();
}

}  // namespace
