// A shader asset: GLSL ES 3.00 passes with tags and render state, found by name in
// content/shaders ("Hidden/Force" is content/shaders/Hidden/Force.glsl). Also holds the global
// shader properties that every material sees where it has no value of its own.
//
// File format (outside GLSL blocks, one statement per line; "//" starts a comment):
//   Shader "Name"                     optional; must match the file's name
//   Tags Key=Value Key2=Value2        shader tags (RenderType, Queue=Geometry|Transparent|2450)
//   GLSL ... ENDGLSL                  before the first pass: code shared by every pass
//   Pass [Name]                       starts a pass; then, in any order:
//     Cull Back|Front|Off   ZTest Less|LEqual|Equal|GEqual|Greater|NotEqual|Always|Never
//     ZWrite On|Off   Blend Off|<src> <dst>   ColorMask RGBA|RGB|0   Tags Key=Value
//     GLSL ... ENDGLSL                the pass's code, with #ifdef ZEL_VERTEX / ZEL_FRAGMENT
// Inside a GLSL block, a line #include "file" stands for the text of that file, found beside the
// shader's own file (shared functions of a family of shaders; included files include nothing).
// The engine puts "#version 300 es", precisions, the built-in uniforms and (vertex stage) the
// attributes zel_Position, zel_Normal, zel_Tangent, zel_UV, zel_Color in front.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Assets.h"

namespace zel {

class Texture;
class World;

using ShaderTags = std::vector<std::pair<std::string, std::string>>;

struct ShaderPass {
    struct Binding {
        int location = -1;
        UniformType type = UniformType::Other;
        int count = 1;
        int propertyId = -1;  // material or global property; texel-size helpers use the texture's
        bool texelSize = false;
    };

    std::string name;
    ShaderTags tags;
    RenderState state;
    std::string source;
    int sourceLine = 1;

    ProgramHandle program;
    uint32_t generation = 0;
    bool failed = false;
    std::vector<Binding> uniforms;

    const std::string& Tag(const std::string& key) const;
};

class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    std::string name;
    const std::string& GetTag(const std::string& key) const;
    const ShaderTags& tags() const { return tags_; }
    int renderQueue() const { return queue_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    uint32_t drawOrder() const { return drawOrder_.value(); }
    const ShaderPass& pass(int i) const {
        ZEL_ASSERT(i >= 0 && i < static_cast<int>(passes_.size()),
                   "shader pass index out of range");
        return passes_[static_cast<size_t>(i)];
    }
    // The pass compiled and linked for the current device, or null when it does not build
    // (the error was logged once).
    ShaderPass* Prepare(int i);
    // Whether a pass declares a sampler named by this property (so a draw with it may read
    // that texture); known from the text, before any pass is compiled.
    bool Samples(int propertyId) const;

    // Parses shader text; `file` names the source in messages.
    static std::shared_ptr<Shader> Parse(const std::string& text, const std::string& file,
                                         std::string& error);
    // By name, through the current world's asset cache; null (and an error logged) if missing.
    static std::shared_ptr<Shader> Find(const std::string& name);

    static int PropertyToID(const std::string& n) { return ShaderProperties::PropertyToID(n); }

    // Global properties.
    static void SetGlobalFloat(const std::string& n, float v);
    static void SetGlobalVector(const std::string& n, const Vec4& v);
    static void SetGlobalColor(const std::string& n, const Color& c);
    static void SetGlobalMatrix(const std::string& n, const Mat4& m);
    static void SetGlobalTexture(const std::string& n, std::shared_ptr<Texture> t);
    static float GetGlobalFloat(const std::string& n);
    static Vec4 GetGlobalVector(const std::string& n);
    static Mat4 GetGlobalMatrix(const std::string& n);
    static std::shared_ptr<Texture> GetGlobalTexture(const std::string& n);
    static ShaderProperties& globals();

private:
    ShaderTags tags_;
    int queue_ = queue::kGeometry;
    std::vector<ShaderPass> passes_;
    std::vector<int> samplers_;  // property ids of the samplers the passes declare
    std::string file_;
    DrawOrderId drawOrder_;
};

// Scene data names a shader as "Hidden/Force" or as a content path "shaders/Hidden/Force.glsl".
template <>
struct AssetTraits<Shader> {
    static std::shared_ptr<Shader> Load(World& w, const std::string& path, std::string& error);
};

}  // namespace zel
