// Shader headers and file lookup.
#include "engine/render/ShaderLibrary.h"

#include "engine/render/Shader.h"
#include "engine/run/World.h"
#include "engine/scene/ContentFile.h"

namespace zel {
namespace {
// Supplies the text placed before each shader's code and turns a shader name into a parsed shader.
// PathOf picks the file, preferring the world's own content folder over the built-in one, and
// LoadFile reads it, parses it and checks its name; the asset loader at the end chains the two.
// The common block is shared by both stages. Its depth helper tells perspective from orthographic
// by zel_MatrixP[2][3], which is zero only for orthographic. With near 1 and far 3 the perspective
// terms are -2 and -3, so depth 0 gives -3 / (-1 - 2) = 1 and depth 1 gives 3.
const char* kCommon = R"(precision highp float;
precision highp int;
precision highp sampler2D;
uniform mat4 zel_ObjectToWorld;
uniform mat4 zel_WorldToObject;
uniform mat4 zel_MatrixV;
uniform mat4 zel_MatrixP;
uniform mat4 zel_MatrixVP;
uniform mat4 zel_MatrixMVP;
uniform vec3 zel_CameraPos;
uniform vec4 zel_Time;
uniform vec4 zel_ScreenParams;
uniform vec4 zel_ProjectionParams;
uniform vec4 zel_LightDir;
uniform vec4 zel_LightColor;
uniform vec4 zel_AmbientColor;
uniform vec4 zel_FogColor;
uniform vec4 zel_FogParams;
// Eye-space distance of a value read from _CameraDepthTexture (window depth, 0 near to 1 far).
float zel_LinearEyeDepth(float d) {
    float z = d * 2.0 - 1.0;
    if (zel_MatrixP[2][3] != 0.0) return zel_MatrixP[3][2] / (z + zel_MatrixP[2][2]);
    return (zel_MatrixP[3][2] - z) / zel_MatrixP[2][2];
}
vec3 zel_ApplyFog(vec3 c, float dist) {
    if (zel_FogParams.x < 0.5) return c;
    float f = clamp((zel_FogParams.z - dist) / max(zel_FogParams.z - zel_FogParams.y, 1e-5), 0.0, 1.0);
    return mix(zel_FogColor.rgb, c, f);
}
)";
}  // namespace

// Each text is built once and then shared by reference. The #version line has to stay first, as
// GLSL allows only blanks and comments before it. The explicit locations give every program the
// same attribute slots.
const std::string& ShaderLibrary::Header(bool vertexStage) {
    static const std::string vs = std::string("#version 300 es\n#define ZEL_VERTEX 1\n") + kCommon +
                                  "layout(location = 0) in vec3 zel_Position;\n"
                                  "layout(location = 1) in vec3 zel_Normal;\n"
                                  "layout(location = 2) in vec4 zel_Tangent;\n"
                                  "layout(location = 3) in vec2 zel_UV;\n"
                                  "layout(location = 4) in vec4 zel_Color;\n";
    static const std::string fs = std::string("#version 300 es\n#define ZEL_FRAGMENT 1\n") +
                                  kCommon + "layout(location = 0) out vec4 zel_FragColor;\n";
    return vertexStage ? vs : fs;
}

std::filesystem::path ShaderLibrary::PathOf(const std::string& n, const World* w) {
    const std::filesystem::path builtin = World::ProgramContentRoot();
    // "Hidden/Force" becomes shaders/Hidden/Force.glsl, while a name already ending in .glsl is
    // taken as a path from the content root.
    std::filesystem::path rel = n.size() > 5 && n.compare(n.size() - 5, 5, ".glsl") == 0
                                    ? std::filesystem::path(n)
                                    : std::filesystem::path("shaders") / (n + ".glsl");
    if (!w) return builtin / rel;
    // A content folder of its own still finds the engine's shaders (Lit, Hidden/BlitCopy, ...).
    std::filesystem::path own = w->contentRoot() / rel;
    // Taking an error code keeps exists from throwing; a failed check counts as not found.
    std::error_code ec;
    if (!std::filesystem::exists(own, ec) && std::filesystem::exists(builtin / rel, ec))
        return builtin / rel;
    // Also returned when neither file exists, so the later read error names the world's own
    // folder.
    return own;
}

std::shared_ptr<Shader> ShaderLibrary::LoadFile(const std::filesystem::path& file,
                                                const std::string& name, std::string& error) {
    std::string text;
    if (!ContentFile::Read(file, text, error)) {
        error = "shader '" + name + "': " + error;
        return nullptr;
    }
    auto sh = Shader::Parse(text, file.string(), error);
    if (!sh) return nullptr;
    // Brings both spellings to one name: "shaders/Hidden/Force.glsl" loses 5 characters at the end
    // and 8 at the front and becomes "Hidden/Force".
    std::string expected = name;
    if (expected.size() > 5 && expected.compare(expected.size() - 5, 5, ".glsl") == 0) {
        expected = expected.substr(0, expected.size() - 5);
        if (expected.rfind("shaders/", 0) == 0) expected = expected.substr(8);
    }
    if (sh->name.empty()) sh->name = expected;
    // A declared name must match exactly, so a shader cannot go by one name in its text and
    // another in lookups.
    if (sh->name != expected) {
        error = file.string() + ": declares Shader \"" + sh->name + "\" but is found as \"" +
                expected + "\"";
        return nullptr;
    }
    return sh;
}

std::shared_ptr<Shader> AssetTraits<Shader>::Load(World& w, const std::string& path,
                                                  std::string& error) {
    return ShaderLibrary::LoadFile(ShaderLibrary::PathOf(path, &w), path, error);
}

}  // namespace zel
