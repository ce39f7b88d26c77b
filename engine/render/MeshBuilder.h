// MeshBuilder: gathers the vertices and triangles of a generated mesh (the built-in primitives,
// content generators). Triangles are wound so that (b - a) x (c - a) points out of the surface,
// along the vertices' normals: clockwise seen from outside, our front-face convention.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace zel {

class Mesh;

class MeshBuilder {
public:
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<Color> colors;  // used only when every vertex has one
    std::vector<uint32_t> tris;

    uint32_t Add(const Vec3& p, const Vec3& normal, const Vec2& t);
    uint32_t Add(const Vec3& p, const Vec3& normal, const Vec2& t, const Color& c);
    // Swaps two corners where needed, so the face looks along its vertices' normals.
    void Tri(uint32_t a, uint32_t b, uint32_t c);
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A grid of (cols + 1) × (rows + 1) vertices made by `at(u, v, position, normal)`, u and v
    // in [0, 1] (also the texture coordinates).
    template <class F>
    void Grid(int cols, int rows, F&& at) {
        uint32_t base = static_cast<uint32_t>(v.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                float fu = static_cast<float>(c) / cols, fv = static_cast<float>(r) / rows;
                Vec3 p, nn;
                at(fu, fv, p, nn);
                Add(p, nn, {fu, fv});
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                uint32_t a = base + static_cast<uint32_t>(r * (cols + 1) + c);
                uint32_t b = a + 1, d = a + static_cast<uint32_t>(cols + 1), e = d + 1;
                Tri(a, d, e);
                Tri(a, e, b);
            }
    }
    // The mesh, with tangents; 32-bit indices when the vertices need them.
    std::shared_ptr<Mesh> Finish(const char* name);
};

}  // namespace zel
