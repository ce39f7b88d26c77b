// Mesh data, derived normals and tangents, blend shapes and the GPU upload.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/MeshFile.h"
#include "engine/render/Primitives.h"
#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"

namespace zel {

// Keeps vertex attributes and index lists on the CPU, derives bounds, normals, tangents and
// blended poses from them, and copies them to the GPU when a draw asks. Edits end in Changed or
// IndicesChanged, and Upload compares version counters to decide what to send again. Vertices
// should be set before indices, which are checked against the current vertex count. A GPU handle
// belongs to one device generation and is destroyed only while that generation is current. Loading
// chooses between built-in shapes, generated meshes and files with a parsed copy in the cache
// folder.
Mesh::~Mesh() {
    if (handle_ && generation_ == GpuGeneration()) Gpu().DestroyMesh(handle_);
}

// The GPU handle is not copied, as both destructors would then destroy the same mesh. The copy
// makes its own in Upload. The dynamic flag and scratch buffers are not carried over either.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices_(o.vertices_),
      normals_(o.normals_),
      tangents_(o.tangents_),
      uv_(o.uv_),
      colors_(o.colors_),
      subMeshes_(o.subMeshes_),
      blendShapes_(o.blendShapes_),
      indexFormat_(o.indexFormat_),
      bounds_(o.bounds_) {}

void Mesh::SetVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    // Bounds must follow each position change; the other attributes do not affect them.
    RecalculateBounds();
    Changed();
}
void Mesh::SetNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    Changed();
}
void Mesh::SetTangents(std::vector<Vec4> t) {
    tangents_ = std::move(t);
    Changed();
}
void Mesh::SetUVs(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    Changed();
}
void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    Changed();
}

// The caller gets the previous buffer back, so a mesh rewritten every frame can pass two
// allocations back and forth without copying.
void Mesh::SwapVertices(std::vector<Vec3>& v) {
    vertices_.swap(v);
    RecalculateBounds();
    Changed();
}
void Mesh::SwapNormals(std::vector<Vec3>& n) {
    normals_.swap(n);
    Changed();
}
void Mesh::SwapColors(std::vector<Color>& c) {
    colors_.swap(c);
    Changed();
}
void Mesh::SwapUVs(std::vector<Vec2>& uv) {
    uv_.swap(uv);
    Changed();
}
void Mesh::SwapTangents(std::vector<Vec4>& t) {
    tangents_.swap(t);
    Changed();
}
void Mesh::Reserve(size_t vertexCount, size_t indexCount) {
    vertices_.reserve(vertexCount);
    normals_.reserve(vertexCount);
    tangents_.reserve(vertexCount);
    colors_.reserve(vertexCount);
    uv_.reserve(vertexCount);
    // Reserves for sub-mesh 0, which exists because SetSubMeshCount and Clear keep at least one.
    subMeshes_[0].indices.reserve(indexCount);
    scratchVertices_.reserve(vertexCount * kVertexFloats);
    // Four bytes an index covers the 32-bit format; 16-bit indices use half of it. Upload frees
    // both scratch buffers unless the mesh is dynamic.
    scratchIndices_.reserve(indexCount * 4);
}

void Mesh::SwapIndices(std::vector<uint32_t>& idx, MeshTopology topology, int subMesh) {
    // Trusted callers (particles, trails, lines) build in-range indices themselves.
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    subMeshes_[static_cast<size_t>(subMesh)].indices.swap(idx);
    subMeshes_[static_cast<size_t>(subMesh)].topology = topology;
    // Upload would cut wider indices to 16 bits: 69999 would become 4463. The format is raised
    // here and does not drop back when the mesh shrinks.
    if (vertices_.size() > 65535) indexFormat_ = IndexFormat::UInt32;
    IndicesChanged();
}

void Mesh::SetIndexFormat(IndexFormat f) {
    // The stored indices stay the same, but their byte size on the GPU changes, so they must be
    // sent again.
    indexFormat_ = f;
    IndicesChanged();
}

void Mesh::SetSubMeshCount(int n) {
    // Growing adds empty sub-meshes, shrinking drops the last ones, and zero or less still leaves
    // one.
    subMeshes_.resize(static_cast<size_t>(std::max(1, n)));
    IndicesChanged();
}

bool Mesh::CheckIndices(const std::vector<uint32_t>& idx) const {
    uint32_t limit = static_cast<uint32_t>(vertices_.size());
    for (uint32_t i : idx) {
        if (i >= limit) {
            Log::Error("mesh '" + name + "': index " + std::to_string(i) + " is out of range (" +
                       std::to_string(limit) + " vertices)");
            return false;
        }
        // With 70000 vertices, index 65536 passes the range test but does not fit 16 bits, so
        // SetIndexFormat has to come before the indices.
        if (indexFormat_ == IndexFormat::UInt16 && i > 65535) {
            Log::Error("mesh '" + name + "': index " + std::to_string(i) +
                       " needs 32-bit indices (SetIndexFormat(UInt32))");
            return false;
        }
    }
    return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> tris, int subMesh) {
    // A list of 7 indices is refused whole rather than trimmed to 6.
    if (tris.size() % 3 != 0) {
        Log::Error("mesh '" + name + "': triangle list length is not a multiple of 3");
        return false;
    }
    return SetIndices(std::move(tris), MeshTopology::Triangles, subMesh);
}

bool Mesh::SetIndices(std::vector<uint32_t> idx, MeshTopology topology, int subMesh) {
    if (subMesh < 0) return false;
    // Checked before the sub-mesh list grows, so a refused call leaves the mesh as it was.
    if (!CheckIndices(idx)) return false;
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    subMeshes_[static_cast<size_t>(subMesh)].indices = std::move(idx);
    subMeshes_[static_cast<size_t>(subMesh)].topology = topology;
    IndicesChanged();
    return true;
}

const std::vector<uint32_t>& Mesh::triangles(int subMesh) const {
    // Gives out-of-range requests a reference that stays valid after the call returns.
    static const std::vector<uint32_t> none;
    if (subMesh < 0 || subMesh >= subMeshCount()) return none;
    return subMeshes_[static_cast<size_t>(subMesh)].indices;
}

MeshTopology Mesh::topology(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return MeshTopology::Triangles;
    return subMeshes_[static_cast<size_t>(subMesh)].topology;
}

std::vector<uint32_t> Mesh::AllTriangles() const {
    std::vector<uint32_t> out;
    // Indices of every topology are joined in sub-mesh order, the order Upload writes them in.
    for (auto& s : subMeshes_) out.insert(out.end(), s.indices.begin(), s.indices.end());
    return out;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    colors_.clear();
    // One empty sub-mesh remains. The name, index format and GPU handle are kept, so the mesh can
    // be refilled and uploaded again.
    subMeshes_.assign(1, SubMesh{});
    blendShapes_.clear();
    bounds_ = {};
    IndicesChanged();
}

// Does not mark the mesh as changed; the vertex setters do that after calling it. An empty mesh
// gets default bounds.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 mn = vertices_[0], mx = vertices_[0];
    for (auto& v : vertices_) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0.0f));
    for (auto& s : subMeshes_) {
        if (s.topology != MeshTopology::Triangles) continue;
        // The bound skips an incomplete last triangle: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            // Area-weighted face normal; in our left-handed frame a clockwise triangle seen
            // from the front gives (b - a) x (c - a) pointing at the viewer.
            Vec3 fn = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is twice as long as the triangle's area, so a face of area 3 pulls
            // a shared corner three times as hard as one of area 1. Vertices duplicated at an edge
            // collect separate sums and keep the edge hard.
            n[a] += fn;
            n[b] += fn;
            n[c] += fn;
        }
    }
    for (auto& v : n) {
        float l = glm::length(v);
        // Vertices in no triangle, or whose faces cancel out, point up instead of dividing by
        // almost zero.
        v = l > 1e-12f ? v / l : Vec3(0, 1, 0);
    }
    normals_ = std::move(n);
    Changed();
}

// Uses the stored normals, so they should be up to date first. The xyz is a unit vector
// perpendicular to the normal, and w tells whether the uv is mirrored.
void Mesh::RecalculateTangents() {
    size_t nv = vertices_.size();
    std::vector<Vec3> tan(nv, Vec3(0.0f)), bit(nv, Vec3(0.0f));
    if (uv_.size() == nv) {
        for (auto& s : subMeshes_) {
            if (s.topology != MeshTopology::Triangles) continue;
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
                Vec3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
                Vec2 d1 = uv_[b] - uv_[a], d2 = uv_[c] - uv_[a];
                float det = d1.x * d2.y - d2.x * d1.y;
                // The determinant is twice the signed area of the uv triangle. Where it collapses
                // to a line or a point there is no direction to solve for.
                if (std::abs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                // With e1 = (2,0,0), e2 = (0,2,0), d1 = (1,0) and d2 = (0,1), det is 1, t is
                // (2,0,0) and bt is (0,2,0).
                Vec3 t = (e1 * d2.y - e2 * d1.y) * r;
                Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
                for (uint32_t k : {a, b, c}) tan[k] += t, bit[k] += bt;
            }
        }
    }
    std::vector<Vec4> out(nv);
    for (size_t i = 0; i < nv; ++i) {
        Vec3 n = i < normals_.size() ? normals_[i] : Vec3(0, 1, 0);
        Vec3 t = tan[i] - n * glm::dot(n, tan[i]);  // Gram-Schmidt
        float l = glm::length(t);
        if (l < 1e-12f) {
            // No usable uv: any vector perpendicular to the normal.
            t = std::abs(n.x) < 0.9f ? glm::cross(n, Vec3(1, 0, 0)) : glm::cross(n, Vec3(0, 1, 0));
            // The axis was chosen away from the normal, as a cross product with a nearly parallel
            // vector has almost no length. The new length is needed for the division below.
            l = glm::length(t);
        }
        t /= l;
        // For normal (0,0,1), tangent (1,0,0) and bitangent (0,2,0) the dot product is 2, so w is
        // 1. Flipping u turns the tangent to (-1,0,0), the dot product to -2 and w to -1.
        float w = glm::dot(glm::cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vec4(t, w);
    }
    tangents_ = std::move(out);
    Changed();
}

// Returns the first match when two shapes share a name.
int Mesh::GetBlendShapeIndex(const std::string& n) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == n) return static_cast<int>(i);
    return -1;
}

void Mesh::AddBlendShapeFrame(const std::string& n, float frameWeight, std::vector<Vec3> dv,
                              std::vector<Vec3> dn, std::vector<Vec3> dt) {
    if (dv.size() != vertices_.size()) {
        Log::Error("mesh '" + name + "': blend shape '" + n + "' has " + std::to_string(dv.size()) +
                   " deltas for " + std::to_string(vertices_.size()) + " vertices");
        return;
    }
    BlendShape b;
    b.name = n;
    // ApplyBlendShapes divides by this weight, so 0 becomes 100 and a weight of 50 then means half
    // the deltas.
    b.frameWeight = frameWeight == 0.0f ? 100.0f : frameWeight;
    b.deltaVertices = std::move(dv);
    b.deltaNormals = std::move(dn);
    b.deltaTangents = std::move(dt);
    // Appends even when the name exists already, so indices handed out earlier keep their meaning.
    blendShapes_.push_back(std::move(b));
    Changed();
}

void Mesh::ApplyBlendShapes(const float* weights, int count, std::vector<Vec3>& outV,
                            std::vector<Vec3>& outN) const {
    // Starts from the base mesh on each call, so weights do not build up from one frame to the
    // next.
    outV.assign(vertices_.begin(), vertices_.end());
    outN.assign(normals_.begin(), normals_.end());
    // Extra weights are ignored, and shapes beyond count keep a weight of zero.
    int n = std::min(count, blendShapeCount());
    for (int s = 0; s < n; ++s) {
        float w = weights[s];
        if (w == 0.0f) continue;
        const BlendShape& b = blendShapes_[static_cast<size_t>(s)];
        // Not clamped: 150 on a frame weight of 100 moves vertices one and a half times the delta.
        float f = w / b.frameWeight;
        for (size_t i = 0; i < outV.size(); ++i) outV[i] += b.deltaVertices[i] * f;
        // Normal deltas are optional; a shape without a full set moves positions only.
        if (b.deltaNormals.size() == outN.size())
            for (size_t i = 0; i < outN.size(); ++i) outN[i] += b.deltaNormals[i] * f;
    }
    // Adding deltas changes the length, so normals are scaled back to 1. One that almost vanishes
    // is left as it is.
    for (auto& v : outN) {
        float l = glm::length(v);
        if (l > 1e-12f) v /= l;
    }
}

// Counted in indices, not bytes: with sub-meshes of 6, 3 and 12 indices, sub-mesh 2 starts at 9.
size_t Mesh::subMeshStart(int subMesh) const {
    size_t start = 0;
    for (int i = 0; i < subMesh && i < subMeshCount(); ++i)
        start += subMeshes_[static_cast<size_t>(i)].indices.size();
    return start;
}

uint32_t Mesh::Upload() {
    GpuDevice& gpu = Gpu();
    // A handle from an earlier device generation means nothing to the current one, so it is
    // forgotten without a destroy call and the upload starts over.
    if (generation_ != GpuGeneration()) {
        handle_ = 0;
        generation_ = GpuGeneration();
        uploadedVersion_ = uploadedIndexVersion_ = 0;
    }
    if (!handle_) handle_ = gpu.CreateMesh();
    // This test comes before the index versions are compared, so an index change has to move
    // version_ as well or it would not be sent.
    if (uploadedVersion_ == version_) return handle_;
    // Vertices rewritten every frame (a blend-shape bake, a moving ribbon with the same
    // triangles) leave the index buffer as it is.
    const bool indices = uploadedIndexVersion_ != indexVersion_;
    size_t nv = vertices_.size();
    scratchVertices_.resize(nv * kVertexFloats);
    float* p = scratchVertices_.data();
    for (size_t i = 0; i < nv; ++i, p += kVertexFloats) {
        const Vec3& v = vertices_[i];
        // An attribute list shorter than the vertex list is filled up with defaults: normal up,
        // tangent along x, uv zero and white.
        Vec3 n = i < normals_.size() ? normals_[i] : Vec3(0, 1, 0);
        Vec4 t = i < tangents_.size() ? tangents_[i] : Vec4(1, 0, 0, 1);
        Vec2 uv = i < uv_.size() ? uv_[i] : Vec2(0.0f);
        Color c = i < colors_.size() ? colors_[i] : Color::White();
        // Position 3, normal 3, tangent 4, uv 2 and colour 4 make 16 floats a vertex, in this
        // order.
        const float f[kVertexFloats] = {v.x, v.y, v.z,  n.x,  n.y, n.z, t.x, t.y,
                                        t.z, t.w, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(p, f, sizeof f);
    }
    size_t ni = 0;
    bool wide = indexFormat_ == IndexFormat::UInt32;
    if (indices) {
        for (auto& s : subMeshes_) ni += s.indices.size();
        scratchIndices_.resize(ni * (wide ? 4 : 2));
        size_t k = 0;
        for (auto& s : subMeshes_)
            for (uint32_t i : s.indices) {
                if (wide) {
                    std::memcpy(&scratchIndices_[k * 4], &i, 4);
                } else {
                    // Lossless as long as the indices passed CheckIndices or SwapIndices raised
                    // the format.
                    uint16_t h = static_cast<uint16_t>(i);
                    std::memcpy(&scratchIndices_[k * 2], &h, 2);
                }
                ++k;
            }
    }
    // Null indices with a count of 0 tell the device that just the vertices are new.
    gpu.UploadMesh(handle_, scratchVertices_.data(), nv, indices ? scratchIndices_.data() : nullptr,
                   ni, wide);
    uploadedIndexVersion_ = indexVersion_;
    uploadedVersion_ = version_;
    if (!dynamic_) {
        // Static meshes keep no CPU copy of the interleaved data.
        std::vector<float>().swap(scratchVertices_);
        std::vector<uint8_t>().swap(scratchIndices_);
    }
    return handle_;
}

namespace {
// A stored parsed mesh larger than this is not ours: parsed again.
constexpr size_t kMaxStoredMeshBytes = size_t(256) << 20;
}  // namespace

std::shared_ptr<Mesh> AssetTraits<Mesh>::Load(World& w, const std::string& path,
                                              std::string& error) {
    // Tests for a prefix; the 8 and 11 cut off below are the prefix lengths, so "builtin:cube"
    // asks for "cube".
    if (path.rfind("builtin:", 0) == 0) {
        auto m = Primitives::ByName(path.substr(8));
        if (!m)
            error = "unknown built-in mesh '" + path +
                    "' (builtin:cube, sphere, capsule, "
                    "cylinder, plane, quad, torus)";
        return m;
    }
    if (path.rfind("procedural:", 0) == 0) return MeshFile::Generate(path.substr(11), error);
    std::string text;
    if (!ContentFile::Read(w.ContentPath(path), text, error)) return nullptr;
    // A parsed copy is kept in the cache folder under the text's hash: later starts read it
    // back instead of parsing; a damaged or foreign copy is parsed again and replaced.
    const std::filesystem::path folder = Application::CacheFolder(w);
    // Without a cache folder the file is parsed on each load and nothing is stored.
    if (folder.empty()) return MeshFile::FromJson(text, path, error);
    const uint64_t key = MeshFile::KeyOf(text);
    char name[40];
    // The key is padded to 16 hex digits: 255 gives "mesh-00000000000000ff.bin". That is 25
    // characters, well within the buffer.
    std::snprintf(name, sizeof name, "mesh-%016llx.bin", static_cast<unsigned long long>(key));
    const std::filesystem::path file = folder / name;
    // Cache trouble gets its own message string, so a missing copy does not show up in the
    // caller's error.
    std::string bytes, cacheError;
    if (AtomicFile::Read(file, kMaxStoredMeshBytes, bytes, cacheError) ==
        AtomicFile::ReadStatus::Ok)
        if (auto m = MeshFile::FromBinary(bytes, key, path)) return m;
    auto m = MeshFile::FromJson(text, path, error);
    if (!m) return nullptr;
    std::error_code ec;
    // A failure here is not checked, because the write below then fails too and reports it.
    std::filesystem::create_directories(folder, ec);
    // Failing to store costs a parse at the next start, so it is logged and the mesh is returned
    // all the same.
    if (!AtomicFile::WriteUnsynced(file, {MeshFile::ToBinary(*m, key)}, cacheError))
        Log::Warning("parsed mesh " + path + " not stored: " + cacheError);
    return m;
}

}  // namespace zel
