// Material values and material files.
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/render/Texture2D.h"
#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"

namespace zel {

// Holds a shader with its property values and builds materials from JSON text or built-in names.
// Each one starts with a white "_Color", which a file's properties can then replace. The getters
// look at the material's own values and not at the shader globals, so a property set only globally
// reads as its default. Loading picks a built-in shader or reads a content file and passes its
// text to FromJson; failures return null with a message in error.
Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    SetColor(Color::White());
}

Material::Material(const std::string& shaderName) : Material(Shader::Find(shaderName)) {
    name = shaderName;
}

// A queue of 0 or more overrides the shader's. A negative one defers to the shader, and a material
// without a shader sorts as geometry.
int Material::renderQueue() const {
    if (queue_ >= 0) return queue_;
    return shader_ ? shader_->renderQueue() : queue::kGeometry;
}

float Material::GetFloat(const std::string& n) const {
    const PropertyValue* v = props_.Find(Shader::PropertyToID(n));
    return v ? v->v.x : 0.0f;
}
Vec4 Material::GetVector(const std::string& n) const {
    const PropertyValue* v = props_.Find(Shader::PropertyToID(n));
    return v ? v->v : Vec4(0.0f);
}
Mat4 Material::GetMatrix(const std::string& n) const {
    const PropertyValue* v = props_.Find(Shader::PropertyToID(n));
    // An unset matrix reads as the identity, while unset floats and vectors read as zero.
    return v ? v->m : Mat4(1.0f);
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& n) const {
    const PropertyValue* v = props_.Find(Shader::PropertyToID(n));
    return v ? v->texture : nullptr;
}
Color Material::color() const {
    return GetColor("_Color");
}

// Validates while it builds, so the first bad entry discards the whole material. Messages carry
// the file name and, past the top-level checks, the path of the entry.
std::shared_ptr<Material> Material::FromJson(World& w, const std::string& text,
                                             const std::string& file, std::string& error) {
    nlohmann::json j;
    try {
        // The last two arguments make the parser throw on bad input and accept comments in the
        // file.
        j = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const std::exception& e) {
        error = file + ": not valid JSON: " + e.what();
        return nullptr;
    }
    // The order matters: indexing a value that is not an object would throw, and indexing an
    // absent key would insert it.
    if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) {
        error = file + ": expected an object with a \"shader\" name";
        return nullptr;
    }
    std::string shaderName = j["shader"].get<std::string>();
    auto shader = w.assets().Load<Shader>(shaderName, error);
    if (!shader) {
        error = file + ": /shader: " + error;
        return nullptr;
    }
    auto m = std::make_shared<Material>(shader);
    m->name = file;
    if (j.contains("renderQueue")) {
        if (!j["renderQueue"].is_number_integer()) {
            error = file + ": /renderQueue: expected an integer";
            return nullptr;
        }
        // A negative number here leaves the shader's queue in force.
        m->queue_ = j["renderQueue"].get<int>();
    }
    if (j.contains("properties")) {
        const auto& p = j["properties"];
        if (!p.is_object()) {
            error = file + ": /properties: expected an object";
            return nullptr;
        }
        for (auto it = p.begin(); it != p.end(); ++it) {
            const std::string where = file + ": /properties/" + it.key() + ": ";
            const auto& v = it.value();
            if (v.is_number()) {
                m->SetFloat(it.key(), v.get<float>());
            } else if (v.is_string()) {
                std::string texError;
                // Through the asset cache: built-in names work, and a picture loads once.
                auto tex = w.assets().Load<Texture2D>(v.get<std::string>(), texError);
                if (!tex) return error = where + texError, nullptr;
                m->SetTexture(it.key(), tex);
            } else if (v.is_array() && (v.size() >= 2 && v.size() <= 4)) {
                // Two or three numbers leave w at 1, so the colour [1, 0, 0] becomes opaque (1, 0,
                // 0, 1) and [2, 3] becomes (2, 3, 0, 1).
                Vec4 vec(0.0f, 0.0f, 0.0f, v.size() == 4 ? 0.0f : 1.0f);
                for (size_t i = 0; i < v.size(); ++i) {
                    if (!v[i].is_number()) return error = where + "expected numbers", nullptr;
                    vec[static_cast<int>(i)] = v[i].get<float>();
                }
                m->SetVector(it.key(), vec);
            } else if (v.is_array() && v.size() == 16) {
                Mat4 mat(1.0f);
                for (int i = 0; i < 16; ++i) {
                    if (!v[static_cast<size_t>(i)].is_number())
                        return error = where + "expected numbers", nullptr;
                    // The first index is the column: entry 13 goes to mat[3][1], the y of the
                    // translation.
                    mat[i / 4][i % 4] = v[static_cast<size_t>(i)].get<float>();
                }
                m->SetMatrix(it.key(), mat);
            } else {
                // Arrays of 1, 5 to 15 or more than 16 entries end here, as do booleans, nulls and
                // objects.
                error = where + "expected a number, 2 to 4 numbers, 16 numbers or a texture path";
                return nullptr;
            }
        }
    }
    return m;
}

std::shared_ptr<Material> AssetTraits<Material>::Load(World& w, const std::string& path,
                                                      std::string& error) {
    const char* builtinShader = path == "builtin:default"     ? "Lit"
                                : path == "builtin:particles" ? "Particles/Additive"
                                : path == "builtin:trail"     ? "Particles/Trail"
                                                              : nullptr;
    // Built-in materials read no material file. They take their shader from the asset cache and
    // keep the constructor's white colour.
    if (builtinShader) {
        auto shader = w.assets().Load<Shader>(builtinShader, error);
        if (!shader) return nullptr;
        auto m = std::make_shared<Material>(shader);
        m->name = path;
        return m;
    }
    std::string text;
    if (!ContentFile::Read(w.ContentPath(path), text, error)) return nullptr;
    return Material::FromJson(w, text, path, error);
}

}  // namespace zel
