// A shader with property values. Renderers share a material or own a per-renderer copy
// (Renderer::material()), so one ring's colour can change without touching the others.
//
// Material files (JSON): {"shader": "Lit", "renderQueue": 2000,
//   "properties": {"_Color": [1, 0, 0, 1], "_Glossiness": 0.5, "_MainTex": "textures/a.png"}}
// where numbers are floats, 2 to 4 numbers a vector (colours too), 16 numbers a matrix
// (column by column) and strings texture paths.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Assets.h"

namespace zel {

class Texture;

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // By shader name; a missing shader logs an error and leaves the material drawing nothing.
    explicit Material(const std::string& shaderName);
    Material(const Material& other) = default;
    Material& operator=(const Material&) = delete;

    std::string name;
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
    int renderQueue() const;
    void SetRenderQueue(int q) { queue_ = q; }

    void SetFloat(const std::string& n, float v) { props_.SetFloat(Shader::PropertyToID(n), v); }
    void SetInt(const std::string& n, int v) { SetFloat(n, static_cast<float>(v)); }
    void SetVector(const std::string& n, const Vec4& v) {
        props_.SetVector(Shader::PropertyToID(n), v);
    }
    void SetColor(const std::string& n, const Color& c) { SetVector(n, c.ToVec4()); }
    void SetMatrix(const std::string& n, const Mat4& m) {
        props_.SetMatrix(Shader::PropertyToID(n), m);
    }
    void SetTexture(const std::string& n, std::shared_ptr<Texture> t) {
        props_.SetTexture(Shader::PropertyToID(n), std::move(t));
    }
    float GetFloat(const std::string& n) const;
    Vec4 GetVector(const std::string& n) const;
    Color GetColor(const std::string& n) const { return Color::FromVec4(GetVector(n)); }
    Mat4 GetMatrix(const std::string& n) const;
    std::shared_ptr<Texture> GetTexture(const std::string& n) const;
    bool HasProperty(const std::string& n) const { return props_.Has(Shader::PropertyToID(n)); }

    // The main colour ("_Color") and main texture ("_MainTex").
    Color color() const;
    void SetColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    const ShaderProperties& properties() const { return props_; }
    uint32_t drawOrder() const { return drawOrder_.value(); }
    // Passes the shader runs for this material: all of them.
    int passCount() const { return shader_ ? shader_->passCount() : 0; }

    // Reads a material file's JSON; `file` names it in messages.
    static std::shared_ptr<Material> FromJson(World& w, const std::string& text,
                                              const std::string& file, std::string& error);

private:
    std::shared_ptr<Shader> shader_;
    DrawOrderId drawOrder_;
    ShaderProperties props_;
    int queue_ = -1;  // -1: the shader's queue
};

// Scene data names "materials/ring.json", or "builtin:default" (white, lit),
// "builtin:particles" (additive billboards) or "builtin:trail" (alpha-blended ribbon).
template <>
struct AssetTraits<Material> {
    static std::shared_ptr<Material> Load(World& w, const std::string& path, std::string& error);
};

}  // namespace zel
