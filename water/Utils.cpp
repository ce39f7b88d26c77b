// The grid and wall builders and the wire outlines.
#include "water/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Gizmos.h"
#include "engine/render/Mesh.h"

namespace zel {
namespace {
// 16-bit indices reach 65 535 vertices; bigger water takes 32-bit indices instead of wrapping.
void ChooseIndexFormat(Mesh& mesh, size_t vertexCount) {
    // 65 535 vertices use indices up to 65 534 and still fit in 16 bits. A grid of 255 × 255 cells
    // has 256 × 256 = 65 536 vertices and is the first square one to switch to 32.
    mesh.SetIndexFormat(vertexCount > 65535 ? IndexFormat::UInt32 : IndexFormat::UInt16);
}

// Each corner is turned about the local origin first and then moved to `position`. The corners
// must run in order around the rectangle, because each is joined to the next.
void DrawOutline(const Vec3 (&corners)[4], const Vec3& position, const Quat& turn) {
    // The remainder closes the loop: the fourth line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        Gizmos::DrawLine(position + turn * corners[i], position + turn * corners[(i + 1) % 4]);
}

// Gizmos::color is shared state: set it for our lines and put it back.
class GizmoColor {
public:
    // The old colour is copied in the initialiser, before the body overwrites it.
    explicit GizmoColor(const Color& c) : saved_(Gizmos::color) { Gizmos::color = c; }
    ~GizmoColor() { Gizmos::color = saved_; }

private:
    Color saved_;
};
}  // namespace

// Both mesh builders size their loops with this, so the same width, length and cell size give
// walls whose steps line up with the surface grid. A side of 10 with cells of 0.3 gives 33.3, so
// 33 cells, each slightly wider than asked.
int Utils::CellCount(float size, float cellSize) {
    // A cell size of 0 (or one absent) divides to infinity or NaN, and a tiny one asks for more
    // cells than memory holds: the count stays within 1 and kMaxCellsPerSide.
    const float n = size / cellSize;
    // The comparisons are negated so that NaN, which fails every ordering test, lands here too
    // instead of reaching the integer conversion.
    if (!(cellSize > 0) || !std::isfinite(n) || !(n >= 1.0f)) return 1;
    // Capped while still a float, so a huge quotient is never converted to int: 10 / 0.001 = 10
    // 000 gives 1024.
    if (n >= static_cast<float>(kMaxCellsPerSide)) return kMaxCellsPerSide;
    return std::max(1, math::RoundToInt(n));
}

std::shared_ptr<Mesh> Utils::GenerateLiquidMesh(float width, float length, float cellSize) {
    const int nx = CellCount(width, cellSize), nz = CellCount(length, cellSize);
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
    // n cells need n + 1 vertices along a side. At the cap that is 1025 × 1025 = 1 050 625
    // vertices, well within the range of the int and 32-bit index arithmetic below.
    const size_t vertexCount = static_cast<size_t>(nx + 1) * static_cast<size_t>(nz + 1);
    positions.reserve(vertexCount);
    normals.reserve(vertexCount);
    uvs.reserve(vertexCount);
    triangles.reserve(static_cast<size_t>(nx) * static_cast<size_t>(nz) * 6);
    const float fx = static_cast<float>(nx), fz = static_cast<float>(nz);
    for (int i = 0; i <= nz; ++i) {
        for (int j = 0; j <= nx; ++j) {
            const float fj = static_cast<float>(j), fi = static_cast<float>(i);
            positions.emplace_back(width / fx * fj - width * 0.5f, 0.0f,
                                   length / fz * fi - length * 0.5f);
            uvs.emplace_back(1.0f / fx * fj, 1.0f / fz * fi);
            normals.emplace_back(0.0f, 1.0f, 0.0f);
            // The last row and column only close the cells before them and start none of their
            // own.
            if (i < nz && j < nx) {
                // `a` is this vertex and `b` the one in the same column of the next row. With nx =
                // 2 the first cell has a = 0 and b = 3, giving triangles 0, 3, 4 and 0, 4, 1. This
                // order makes the cross product of the edges point to +y, like the normals above;
                // swapping two indices would turn the face over.
                const uint32_t a = static_cast<uint32_t>(i * (nx + 1) + j);
                const uint32_t b = static_cast<uint32_t>((i + 1) * (nx + 1) + j);
                triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "liquid surface";
    // The count has to be read before the next line moves the vector away.
    ChooseIndexFormat(*mesh, positions.size());
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    // Normals and tangents are derived from the finished mesh, so these calls stay after the
    // setters, normals first.
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    return mesh;
}

std::shared_ptr<Mesh> Utils::GenerateLiquidBodyMesh(float width, float length, float depth,
                                                    float cellSize) {
    const int nx = CellCount(width, cellSize), nz = CellCount(length, cellSize);
    const float w = width * 0.5f, l = length * 0.5f;
    // Each step along z adds four vertices for the left and right walls, each step along x four
    // for the front and back. With nz = 3 and nx = 2 that is 16 + 12 = 28.
    const size_t vertexCount = 4 * static_cast<size_t>(nz + 1) + 4 * static_cast<size_t>(nx + 1);
    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
    positions.reserve(vertexCount);
    normals.reserve(vertexCount);
    colors.reserve(vertexCount);
    uvs.reserve(vertexCount);
    triangles.reserve(static_cast<size_t>(nx + nz) * 12);
    const Color bottom(1, 1, 1, 1), top(1, 1, 1, 0);
    auto vertex = [&](const Vec3& p, const Vec3& n, const Color& c, const Vec2& uv) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(c);
        uvs.push_back(uv);
    };

    // Left (x = −w) and right (x = +w) walls, one column of four vertices per step along z.
    for (int f = 0; f <= nz; ++f) {
        const float ff = static_cast<float>(f);
        const float z = length / static_cast<float>(nz) * ff - l;
        const float v = 1.0f / static_cast<float>(nz) * ff;
        // The UV is the position in the box's footprint, so the bottom and top vertices of a
        // column share it; only the colour's alpha tells them apart by height.
        vertex({-w, -depth, z}, {-1, 0, 0}, bottom, {0, v});
        vertex({-w, 0, z}, {-1, 0, 0}, top, {0, v});
        vertex({w, -depth, z}, {1, 0, 0}, bottom, {1, v});
        vertex({w, 0, z}, {1, 0, 0}, top, {1, v});
        if (f < nz) {
            // Offsets from q: 0 left bottom, 1 left top, 2 right bottom, 3 right top, and 4 to 7
            // the same in the next column. The two walls are wound in opposite senses so that both
            // face outwards.
            const uint32_t q = static_cast<uint32_t>(4 * f);
            triangles.insert(triangles.end(), {q, q + 5, q + 1, q, q + 4, q + 5});
            triangles.insert(triangles.end(), {q + 6, q + 3, q + 7, q + 6, q + 2, q + 3});
        }
    }
    // Front (z = −l) and back (z = +l) walls; they repeat the corner vertices of the others.
    const uint32_t b0 = static_cast<uint32_t>(4 * (nz + 1));
    for (int f = 0; f <= nx; ++f) {
        const float ff = static_cast<float>(f);
        const float x = width / static_cast<float>(nx) * ff - w;
        const float u = 1.0f / static_cast<float>(nx) * ff;
        vertex({x, -depth, -l}, {0, 0, -1}, bottom, {u, 0});
        vertex({x, 0, -l}, {0, 0, -1}, top, {u, 0});
        vertex({x, -depth, l}, {0, 0, 1}, bottom, {u, 1});
        vertex({x, 0, l}, {0, 0, 1}, top, {u, 1});
        if (f < nx) {
            const uint32_t b = b0 + static_cast<uint32_t>(4 * f);
            triangles.insert(triangles.end(), {b, b + 1, b + 5, b, b + 5, b + 4});
            triangles.insert(triangles.end(), {b + 6, b + 7, b + 3, b + 6, b + 3, b + 2});
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "liquid body";
    ChooseIndexFormat(*mesh, positions.size());
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetUVs(std::move(uvs));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    return mesh;
}

void Utils::DrawWirePlane(const Vec3& position, float angle, float width, float length,
                          const Color& color) {
    // It needs a name: an unnamed temporary would be destroyed at the end of this statement,
    // restoring the colour before anything is drawn.
    GizmoColor c(color);
    const float w = width * 0.5f, l = length * 0.5f;
    const Vec3 corners[4] = {{-w, 0, -l}, {-w, 0, l}, {w, 0, l}, {w, 0, -l}};
    DrawOutline(corners, position, math::Euler(0, angle, 0));
}

void Utils::DrawWireCube(const Vec3& position, float angle, float width, float length,
                         float minHeight, float maxHeight, const Color& color) {
    GizmoColor c(color);
    const float w = width * 0.5f, l = length * 0.5f;
    const Quat turn = math::Euler(0, angle, 0);
    const Vec3 bottom[4] = {
        {-w, minHeight, -l}, {-w, minHeight, l}, {w, minHeight, l}, {w, minHeight, -l}};
    // Same corner order as `bottom`, since the uprights below pair the two by index.
    const Vec3 top[4] = {
        {-w, maxHeight, -l}, {-w, maxHeight, l}, {w, maxHeight, l}, {w, maxHeight, -l}};
    DrawOutline(bottom, position, turn);
    DrawOutline(top, position, turn);
    for (int i = 0; i < 4; ++i)
        Gizmos::DrawLine(position + turn * bottom[i], position + turn * top[i]);
}

}  // namespace zel
