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

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

class Mesh;

class MeshFile {
public:
    static std::shared_ptr<Mesh> FromJson(const std::string& text, const std::string& file,
                                          std::string& error);

    // A parsed mesh as stored bytes that read back without parsing, for a stored copy of a mesh
    // file keyed by `key` (KeyOf the file's text). FromBinary gives null for anything that is
    // not a whole copy with that key; the caller then parses the file again.
    static uint64_t KeyOf(std::string_view text);
    static std::string ToBinary(const Mesh& m, uint64_t key);
    static std::shared_ptr<Mesh> FromBinary(std::string_view bytes, uint64_t key,
                                            const std::string& file);

    using Generator = std::function<std::shared_ptr<Mesh>()>;
    // Makes "procedural:<name>" build a mesh with `g` (once per world, through the asset cache).
    static bool RegisterGenerator(const std::string& name, Generator g);
    static std::shared_ptr<Mesh> Generate(const std::string& name, std::string& error);
};

}  // namespace zel
