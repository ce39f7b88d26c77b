// Triangle (or line) geometry: positions, normals, tangents, uv, colours, sub-meshes and blend
// shapes. Indices are 16-bit unless 32-bit is asked for. Uploaded to the GPU on first draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Assets.h"

namespace zel {

struct ColliderTriangles;  // what a mesh collider takes from a mesh (engine/physics)

enum class IndexFormat { UInt16, UInt32 };

struct BlendShape {
    std::string name;
    float frameWeight = 100.0f;  // the weight at which the deltas apply in full
    std::vector<Vec3> deltaVertices, deltaNormals, deltaTangents;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    void SetVertices(std::vector<Vec3> v);
    void SetNormals(std::vector<Vec3> n);
    void SetTangents(std::vector<Vec4> t);
    void SetUVs(std::vector<Vec2> uv);
    void SetColors(std::vector<Color> c);
    // Exchange buffers with the caller, so code rewriting geometry every frame reuses storage.
    void SwapVertices(std::vector<Vec3>& v);
    void SwapNormals(std::vector<Vec3>& n);
    void SwapColors(std::vector<Color>& c);
    void SwapUVs(std::vector<Vec2>& uv);
    void SwapTangents(std::vector<Vec4>& t);
    void SwapIndices(std::vector<uint32_t>& idx, MeshTopology topology, int subMesh = 0);
    // Room for this many vertices and first-part indices, here and in the upload buffers, so a
    // mesh rewritten every frame stops allocating once it has grown to its usual size.
    void Reserve(size_t vertexCount, size_t indexCount);

    IndexFormat indexFormat() const { return indexFormat_; }
    // 16-bit meshes hold at most 65535 vertices.
    void SetIndexFormat(IndexFormat f);
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int n);
    // False, with an error logged, when an index is out of range for the vertices or for the
    // index format.
    bool SetTriangles(std::vector<uint32_t> tris, int subMesh = 0);
    bool SetIndices(std::vector<uint32_t> idx, MeshTopology topology, int subMesh = 0);
    const std::vector<uint32_t>& triangles(int subMesh = 0) const;
    MeshTopology topology(int subMesh = 0) const;
    // Every sub-mesh's indices concatenated.
    std::vector<uint32_t> AllTriangles() const;
    void Clear();

    void RecalculateNormals();
    void RecalculateTangents();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    const BlendShape& blendShape(int i) const {
        ZEL_ASSERT(i >= 0 && i < static_cast<int>(blendShapes_.size()),
                   "blend shape index out of range");
        return blendShapes_[static_cast<size_t>(i)];
    }
    int GetBlendShapeIndex(const std::string& n) const;
    // Deltas per vertex; normals and tangents may be empty.
    void AddBlendShapeFrame(const std::string& n, float frameWeight, std::vector<Vec3> dv,
                            std::vector<Vec3> dn = {}, std::vector<Vec3> dt = {});
    void ClearBlendShapes() { blendShapes_.clear(); }
    // Positions and normals with weights (percent, unclamped) applied: base + w/frameWeight ×
    // delta.
    void ApplyBlendShapes(const float* weights, int count, std::vector<Vec3>& outVertices,
                          std::vector<Vec3>& outNormals) const;

    // Keeps the GPU copy for geometry rewritten every frame (particles, trails, lines).
    void MarkDynamic() { dynamic_ = true; }
    uint64_t version() const { return version_; }
    // The triangles mesh colliders took from this mesh, found here by the next collider of it
    // while any of them lives (the colliders check them against version()).
    std::weak_ptr<ColliderTriangles>& colliderTriangles() const { return colliderTriangles_; }
    // Blend-shape bakes of this mesh with the weights each holds: renderers whose weights are
    // the same draw one bake (a tower's trampolines at rest), found here while it lives.
    struct Bake {
        std::vector<float> weights;
        std::weak_ptr<Mesh> mesh;
    };
    std::vector<Bake>& bakes() const { return bakes_; }
    // GPU handle, uploading when the data changed.
    MeshHandle Upload();
    size_t subMeshStart(int subMesh) const;

private:
    struct SubMesh {
        std::vector<uint32_t> indices;
        MeshTopology topology = MeshTopology::Triangles;
    };
    void Changed() { ++version_; }
    void IndicesChanged() { ++version_, ++indexVersion_; }
    bool CheckIndices(const std::vector<uint32_t>& idx) const;

    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec4> tangents_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<SubMesh> subMeshes_{SubMesh{}};
    std::vector<BlendShape> blendShapes_;
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    uint64_t version_ = 1, indexVersion_ = 1;

    // GPU side.
    MeshHandle handle_;
    uint32_t generation_ = 0;
    uint64_t uploadedVersion_ = 0, uploadedIndexVersion_ = 0;
    bool dynamic_ = false;
    mutable std::weak_ptr<ColliderTriangles> colliderTriangles_;
    mutable std::vector<Bake> bakes_;
    std::vector<float> scratchVertices_;
    std::vector<uint8_t> scratchIndices_;
};

// Scene data names "builtin:cube", "builtin:sphere", "builtin:capsule", "builtin:cylinder",
// "builtin:plane", "builtin:quad" or "builtin:torus", a generator as "procedural:<name>"
// (MeshFile::RegisterGenerator), or a mesh file under the content folder ("meshes/a.json").
template <>
struct AssetTraits<Mesh> {
    static std::shared_ptr<Mesh> Load(World& w, const std::string& path, std::string& error);
};

}  // namespace zel
