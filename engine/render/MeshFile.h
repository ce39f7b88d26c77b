// Meshes from content: JSON mesh files, and generators registered by code under a name so scene
// data can say "procedural:<name>".
//
// Mesh file: {"vertices": [[x, y, z], ...], "normals": [...], "uv": [[u, v], ...],
//   "colors": [[r, g, b, a], ...], "triangles": [i, ...] or "subMeshes": [[i, ...], ...],
//   "indexFormat": "uint16" | "uint32",
//   "blendShapes": [{"name": "dip", "weight": 100, "vertices": [[dx, dy, dz], ...],
//                    "normals": [...]}]}
// Missing normals are recomputed from the triangles; tangents always are.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zel {

class Mesh;

class MeshFile {
public:
    static std::shared_ptr<Mesh> FromJson(const std::string& text, const std::string& file,
                                          std::string& error);

    using Generator = std::function<std::shared_ptr<Mesh>()>;
    // Makes "procedural:<name>" build a mesh with `g` (once per world, through the asset cache).
    static bool RegisterGenerator(const std::string& name, Generator g);
    static std::shared_ptr<Mesh> Generate(const std::string& name, std::string& error);
};

}  // namespace zel
