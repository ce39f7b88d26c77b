// Mesh files and the generator table.
#include "engine/render/MeshFile.h"

#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace zel {
namespace {

using Json = nlohmann::json;

// Turns JSON text, stored bytes or a registered generator's name into a Mesh, and a Mesh into
// stored bytes. The JSON path checks counts and indices itself and puts the place of a failure in
// `error`, while the binary path just gives null, so its caller can parse the text again. ToBinary
// and FromBinary share one field order and must change together. The generator table is a
// function-local static, created on first use, so code in other files can register during static
// initialisation.
std::map<std::string, MeshFile::Generator>& Generators() {
    static std::map<std::string, MeshFile::Generator> g;
    return g;
}

// N is how many numbers an entry must have, at most 4 to fit the buffer f. On failure `error`
// names the entry, as in "/3: expected 3 numbers", and `out` may be left partly filled.
template <int N, class V>
bool ReadVectors(const Json& j, const std::string& where, std::vector<V>& out, std::string& error) {
    // The comma expression sets the message and then returns false, a form repeated through the
    // parsing code.
    if (!j.is_array()) return error = where + ": expected a list", false;
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        if (!e.is_array() || e.size() != N)
            return error = where + "/" + std::to_string(i) + ": expected " + std::to_string(N) +
                           " numbers",
                   false;
        float f[4] = {};
        for (int k = 0; k < N; ++k) {
            if (!e[static_cast<size_t>(k)].is_number())
                return error = where + "/" + std::to_string(i) + ": expected numbers", false;
            f[k] = e[static_cast<size_t>(k)].get<float>();
        }
        if constexpr (std::is_same_v<V, Color>)
            out[i] = Color(f[0], f[1], f[2], f[3]);
        else
            for (int k = 0; k < N; ++k) out[i][k] = f[k];
    }
    return true;
}

bool ReadIndices(const Json& j, const std::string& where, std::vector<uint32_t>& out,
                 std::string& error) {
    if (!j.is_array()) return error = where + ": expected a list of indices", false;
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // Only non-negative integers pass: -1 and 2.0 are both refused.
        if (!j[i].is_number_unsigned())
            return error = where + "/" + std::to_string(i) + ": expected an index", false;
        out[i] = j[i].get<uint32_t>();
    }
    // Three indices make a triangle, so 7 entries fail, while an empty list passes as no
    // triangles.
    if (out.size() % 3) return error = where + ": length is not a multiple of 3", false;
    return true;
}

}  // namespace

std::shared_ptr<Mesh> MeshFile::FromJson(const std::string& text, const std::string& file,
                                         std::string& error) {
    Json j;
    try {
        // The last two arguments make bad input throw, which the catch below turns into `error`,
        // and let files contain comments.
        j = Json::parse(text, nullptr, true, true);
    } catch (const std::exception& e) {
        error = file + ": not valid JSON: " + e.what();
        return nullptr;
    }
    if (!j.is_object() || !j.contains("vertices")) {
        error = file + ": expected an object with \"vertices\"";
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    m->name = file;
    std::vector<Vec3> v, n;
    if (!ReadVectors<3>(j["vertices"], file + ": /vertices", v, error)) return nullptr;
    // Every per-vertex list and blend-shape delta list in the file must match this count.
    size_t count = v.size();
    auto sameCount = [&](size_t got, const char* what) {
        if (got == count) return true;
        error = file + ": /" + what + ": " + std::to_string(got) + " entries for " +
                std::to_string(count) + " vertices";
        return false;
    };
    // Read before the indices, because the range check further down asks the mesh for its format.
    if (j.contains("indexFormat")) {
        const Json& f = j["indexFormat"];
        if (f == "uint32")
            m->SetIndexFormat(IndexFormat::UInt32);
        else if (f != "uint16")
            return error = file + ": /indexFormat: expected \"uint16\" or \"uint32\"", nullptr;
    }
    m->SetVertices(v);
    bool haveNormals = j.contains("normals");
    if (haveNormals) {
        if (!ReadVectors<3>(j["normals"], file + ": /normals", n, error) ||
            !sameCount(n.size(), "normals"))
            return nullptr;
        m->SetNormals(n);
    }
    if (j.contains("uv")) {
        std::vector<Vec2> uv;
        if (!ReadVectors<2>(j["uv"], file + ": /uv", uv, error) || !sameCount(uv.size(), "uv"))
            return nullptr;
        m->SetUVs(std::move(uv));
    }
    if (j.contains("colors")) {
        std::vector<Color> c;
        if (!ReadVectors<4>(j["colors"], file + ": /colors", c, error) ||
            !sameCount(c.size(), "colors"))
            return nullptr;
        m->SetColors(std::move(c));
    }
    std::vector<std::vector<uint32_t>> subs;
    // When a file has both keys, "subMeshes" wins and "triangles" is not read.
    if (j.contains("subMeshes")) {
        const Json& s = j["subMeshes"];
        if (!s.is_array()) return error = file + ": /subMeshes: expected a list", nullptr;
        subs.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            if (!ReadIndices(s[i], file + ": /subMeshes/" + std::to_string(i), subs[i], error))
                return nullptr;
    } else if (j.contains("triangles")) {
        subs.resize(1);
        if (!ReadIndices(j["triangles"], file + ": /triangles", subs[0], error)) return nullptr;
    } else {
        error = file + ": expected \"triangles\" or \"subMeshes\"";
        return nullptr;
    }
    // Checked here so that a bad index reaches the caller through `error`; the result of
    // SetTriangles below is not looked at. With 4 vertices, index 4 is out of range. With 70000
    // vertices, index 66000 is in range but still needs the 32-bit format.
    for (size_t i = 0; i < subs.size(); ++i)
        for (uint32_t idx : subs[i])
            if (idx >= count || (m->indexFormat() == IndexFormat::UInt16 && idx > 65535)) {
                error = file + ": index " + std::to_string(idx) +
                        (idx >= count ? " is out of range" : " needs \"indexFormat\": \"uint32\"");
                return nullptr;
            }
    // A new mesh has a single sub-mesh, so the count is set before triangles are given to sub-mesh
    // 1 and up.
    m->SetSubMeshCount(static_cast<int>(subs.size()));
    for (size_t i = 0; i < subs.size(); ++i)
        m->SetTriangles(std::move(subs[i]), static_cast<int>(i));
    // Normals are computed from the triangles, so this has to wait until the indices are in place.
    if (!haveNormals) m->RecalculateNormals();
    m->RecalculateTangents();
    if (j.contains("blendShapes")) {
        const Json& b = j["blendShapes"];
        if (!b.is_array()) return error = file + ": /blendShapes: expected a list", nullptr;
        for (size_t i = 0; i < b.size(); ++i) {
            std::string where = file + ": /blendShapes/" + std::to_string(i);
            const Json& s = b[i];
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
                !s.contains("vertices"))
                return error = where + ": expected {\"name\", \"vertices\"}", nullptr;
            float weight = 100.0f;
            if (s.contains("weight")) {
                // Zero is refused because applying a shape divides by this weight: at a frame
                // weight of 100, a weight of 50 adds half the delta.
                if (!s["weight"].is_number() || s["weight"].get<float>() == 0.0f)
                    return error = where + "/weight: expected a non-zero number", nullptr;
                weight = s["weight"].get<float>();
            }
            std::vector<Vec3> dv, dn;
            if (!ReadVectors<3>(s["vertices"], where + "/vertices", dv, error)) return nullptr;
            if (dv.size() != count) {
                error = where + "/vertices: " + std::to_string(dv.size()) + " deltas for " +
                        std::to_string(count) + " vertices";
                return nullptr;
            }
            // Without this key dn stays empty, which AddBlendShapeFrame accepts as a shape that
            // has no normal deltas.
            if (s.contains("normals")) {
                if (!ReadVectors<3>(s["normals"], where + "/normals", dn, error)) return nullptr;
                if (dn.size() != count) {
                    error = where + "/normals: " + std::to_string(dn.size()) + " deltas for " +
                            std::to_string(count) + " vertices";
                    return nullptr;
                }
            }
            m->AddBlendShapeFrame(s["name"].get<std::string>(), weight, std::move(dv),
                                  std::move(dn));
        }
    }
    return m;
}

namespace {

// Stored meshes: this magic, the key, counts and arrays as the program holds them, then the
// Quick64 of all that (a damaged copy is not read).
constexpr char kBinaryMagic[8] = {'Z', 'E', 'L', 'M', 'E', 'S', 'H', '1'};

// Copies the object's bytes as they lie in memory, so T must be a plain value without pointers,
// and the result has this machine's byte order.
template <class T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// A 32-bit element count comes first, then the elements: three uint32_t values take 4 + 12 = 16
// bytes. GetArray relies on that count.
template <class T>
void PutArray(std::string& out, const std::vector<T>& v) {
    Put(out, static_cast<uint32_t>(v.size()));
    out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// Reads what Put wrote; every read is checked against the bytes left.
struct Reader {
    // A view only, so the caller's bytes must outlive the Reader.
    std::string_view bytes;
    size_t at = 0;
    template <class T>
    bool Get(T& v) {
        // `at` never passes the end, so the subtraction cannot wrap around. A failed read leaves v
        // and `at` as they were.
        if (bytes.size() - at < sizeof v) return false;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
    template <class T>
    bool GetArray(std::vector<T>& v) {
        uint32_t n = 0;
        // Dividing the bytes left avoids an overflowing product and refuses a false count before
        // anything is allocated: with 24 bytes left and 12-byte elements, at most 2 fit, so a
        // count of 1000 fails.
        if (!Get(n) || (bytes.size() - at) / sizeof(T) < n) return false;
        v.resize(n);
        // An empty vector's data() may be null, which memcpy must not see even for 0 bytes.
        if (n) std::memcpy(v.data(), bytes.data() + at, n * sizeof(T));
        at += n * sizeof(T);
        return true;
    }
};

}  // namespace

uint64_t MeshFile::KeyOf(std::string_view text) {
    // The layout of what is stored is part of the key: another build's copy is not read.
    const uint64_t layout =
        sizeof(Vec3) | sizeof(Vec4) << 8 | sizeof(Vec2) << 16 | sizeof(Color) << 24;
    // Each size has its own byte of `layout`: sizes of 12, 16, 8 and 16 give 0x1008100C. The
    // product is taken before the XOR, so a change in any size changes the key for the same text.
    return hash::Quick64(text) ^ layout * 0x9E3779B97F4A7C15ull;
}

std::string MeshFile::ToBinary(const Mesh& m, uint64_t key) {
    std::string out(kBinaryMagic, sizeof kBinaryMagic);
    Put(out, key);
    // Stored as 0 or 1; FromBinary refuses any other value.
    Put(out, static_cast<uint32_t>(m.indexFormat() == IndexFormat::UInt32));
    PutArray(out, m.vertices());
    PutArray(out, m.normals());
    PutArray(out, m.tangents());
    PutArray(out, m.uv());
    PutArray(out, m.colors());
    Put(out, static_cast<uint32_t>(m.subMeshCount()));
    for (int i = 0; i < m.subMeshCount(); ++i) PutArray(out, m.triangles(i));
    Put(out, static_cast<uint32_t>(m.blendShapeCount()));
    for (int i = 0; i < m.blendShapeCount(); ++i) {
        const BlendShape& b = m.blendShape(i);
        PutArray(out, std::vector<char>(b.name.begin(), b.name.end()));
        Put(out, b.frameWeight);
        PutArray(out, b.deltaVertices);
        PutArray(out, b.deltaNormals);
        PutArray(out, b.deltaTangents);
    }
    // The hash is computed before Put appends it, so it covers everything up to here but not
    // itself.
    Put(out, hash::Quick64(out));
    return out;
}

// Verifies the magic and the checksum over the whole copy before reading any field, then takes the
// fields in the order ToBinary wrote them. The mesh is returned only if every check up to the last
// byte holds.
std::shared_ptr<Mesh> MeshFile::FromBinary(std::string_view bytes, uint64_t key,
                                           const std::string& file) {
    uint64_t sum = 0;
    if (bytes.size() < sizeof kBinaryMagic + sizeof sum ||
        std::memcmp(bytes.data(), kBinaryMagic, sizeof kBinaryMagic) != 0)
        return nullptr;
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    // Takes the checksum off the view, so the hash leaves it out and the Reader cannot run into
    // it.
    bytes.remove_suffix(sizeof sum);
    if (hash::Quick64(bytes) != sum) return nullptr;
    Reader r{bytes, sizeof kBinaryMagic};
    uint64_t storedKey = 0;
    uint32_t wide = 0, subCount = 0, shapeCount = 0;
    std::vector<Vec3> v, n;
    std::vector<Vec4> t;
    std::vector<Vec2> uv;
    std::vector<Color> c;
    // The reads run left to right and stop at the first failure, so their order is the stored
    // order. A sub-mesh takes at least the 4 bytes of its count, so a subCount above the byte
    // total cannot be true and is refused before `subs` is sized by it.
    if (!r.Get(storedKey) || storedKey != key || !r.Get(wide) || wide > 1 || !r.GetArray(v) ||
        !r.GetArray(n) || !r.GetArray(t) || !r.GetArray(uv) || !r.GetArray(c) || !r.Get(subCount) ||
        subCount == 0 || subCount > bytes.size())
        return nullptr;
    const size_t count = v.size();
    // Optional arrays are stored with a count of 0 when absent; otherwise they need one entry per
    // vertex.
    auto fits = [count](size_t got) { return got == 0 || got == count; };
    if (!fits(n.size()) || !fits(t.size()) || !fits(uv.size()) || !fits(c.size())) return nullptr;
    std::vector<std::vector<uint32_t>> subs(subCount);
    for (auto& s : subs) {
        if (!r.GetArray(s) || s.size() % 3) return nullptr;
        for (uint32_t idx : s)
            if (idx >= count || (!wide && idx > 65535)) return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    m->name = file;
    if (wide) m->SetIndexFormat(IndexFormat::UInt32);
    m->SetVertices(std::move(v));
    if (!n.empty()) m->SetNormals(std::move(n));
    if (!uv.empty()) m->SetUVs(std::move(uv));
    if (!c.empty()) m->SetColors(std::move(c));
    m->SetSubMeshCount(static_cast<int>(subCount));
    for (uint32_t i = 0; i < subCount; ++i)
        m->SetTriangles(std::move(subs[i]), static_cast<int>(i));
    if (!t.empty()) m->SetTangents(std::move(t));
    // Bounded like subCount, as a stored shape also takes more than one byte.
    if (!r.Get(shapeCount) || shapeCount > bytes.size()) return nullptr;
    for (uint32_t i = 0; i < shapeCount; ++i) {
        std::vector<char> name;
        float weight = 0;
        std::vector<Vec3> dv, dn, dt;
        // Position deltas must be present for every vertex, while normal and tangent deltas may be
        // empty. The weight is a divisor later, so zero fails here as it does in FromJson.
        if (!r.GetArray(name) || !r.Get(weight) || weight == 0.0f || !r.GetArray(dv) ||
            dv.size() != count || !r.GetArray(dn) || !fits(dn.size()) || !r.GetArray(dt) ||
            !fits(dt.size()))
            return nullptr;
        m->AddBlendShapeFrame(std::string(name.begin(), name.end()), weight, std::move(dv),
                              std::move(dn), std::move(dt));
    }
    // Bytes left over mean the contents do not follow this layout, even though the checksum
    // matched.
    if (r.at != bytes.size()) return nullptr;
    return m;
}

// A second registration under the same name replaces the first. The constant true lets a call
// serve as the initialiser of a static variable.
bool MeshFile::RegisterGenerator(const std::string& name, Generator g) {
    Generators()[name] = std::move(g);
    return true;
}

// Runs the generator on every call and keeps no result itself. Looking up with find, not [], keeps
// unknown names from being added to the table.
std::shared_ptr<Mesh> MeshFile::Generate(const std::string& name, std::string& error) {
    auto it = Generators().find(name);
    if (it == Generators().end()) {
        error = "no procedural mesh named '" + name + "'";
        return nullptr;
    }
    auto m = it->second();
    if (!m) error = "procedural mesh '" + name + "' could not be built";
    return m;
}

}  // namespace zel
