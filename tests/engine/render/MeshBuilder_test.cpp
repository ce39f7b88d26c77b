// MeshBuilder: faces wound towards their normals, colours kept only when complete.
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

using namespace zel;

namespace {

// Crosses the two edges leaving the triangle's first corner, so swapping two corners flips the
// sign. The result isn't normalised: a degenerate triangle gives zero, which fails the strict
// checks against 0 below.
Vec3 FaceNormal(const Mesh& m, int tri) {
    const auto& t = m.triangles();
    const auto& v = m.vertices();
    size_t i = static_cast<size_t>(tri) * 3;
    return glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
}

}  // namespace

TEST(MeshBuilder, FacesLookAlongTheirNormalsWhicheverWayTheCornersCome) {
    for (float up : {1.0f, -1.0f}) {
        MeshBuilder b;
        Vec3 n{0, up, 0};
        uint32_t a = b.Add({0, 0, 0}, n, {0, 0}), c = b.Add({1, 0, 0}, n, {1, 0}),
                 d = b.Add({1, 0, 1}, n, {1, 1}), e = b.Add({0, 0, 1}, n, {0, 1});
        // Taken as passed, a, c, d gives (1,0,0) × (1,0,1) = (0,-1,0) while a, e, d gives (0,1,0),
        // so for either value of up one of these two calls has to be rewound.
        b.Quad(a, c, d, e);
        b.Tri(a, e, d);
        auto m = b.Finish("square");
        ASSERT_EQ(m->triangles().size(), 9u);
        for (int t = 0; t < 3; ++t)
            EXPECT_GT(glm::dot(FaceNormal(*m, t), n), 0.0f) << up << " " << t;
        EXPECT_TRUE(m->colors().empty());
        EXPECT_EQ(m->bounds().size, Vec3(1, 0, 1));
    }
}

TEST(MeshBuilder, KeepsVertexColoursAndWidensIndicesForBigMeshes) {
    MeshBuilder b;
    b.Grid(300, 300, [](float u, float v, Vec3& p, Vec3& n) {
        p = {u, 0, v};
        n = {0, 1, 0};
    });
    // Runs after Grid because it needs the final vertex count to add one colour per vertex.
    for (size_t i = 0; i < b.v.size(); ++i) b.colors.push_back({1, 0, 0, 1});
    auto m = b.Finish("sheet");
    // 300 cells a side take 301 vertices a side, 90601 in all, more than 16-bit indices can
    // address.
    EXPECT_EQ(m->vertexCount(), 301 * 301);
    EXPECT_EQ(m->indexFormat(), IndexFormat::UInt32);
    ASSERT_EQ(m->colors().size(), static_cast<size_t>(m->vertexCount()));
    EXPECT_EQ(m->colors()[5], Color(1, 0, 0, 1));
    EXPECT_GT(glm::dot(FaceNormal(*m, 0), Vec3(0, 1, 0)), 0.0f);
    // Grown one vertex at a time, kept without the room left over from growing.
    EXPECT_EQ(m->vertices().capacity(), m->vertices().size());
    EXPECT_EQ(m->normals().capacity(), m->normals().size());
    EXPECT_EQ(m->uv().capacity(), m->uv().size());
    EXPECT_EQ(m->colors().capacity(), m->colors().size());
    EXPECT_EQ(m->triangles().capacity(), m->triangles().size());
}
