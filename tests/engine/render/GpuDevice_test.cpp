// The device's typed handles, and the debug builds' check after each GL call.
#include "engine/render/GpuDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/gl/GlApi.h"

using namespace zel;

namespace {

// One kind of handle never stands for another, nor for a bare id.
template <class From, class To>
constexpr bool kConverts = std::is_convertible_v<From, To> || std::is_constructible_v<To, From>;
static_assert(!kConverts<TextureHandle, MeshHandle>);
static_assert(!kConverts<MeshHandle, TextureHandle>);
static_assert(!kConverts<FramebufferHandle, TextureHandle>);
static_assert(!kConverts<ProgramHandle, MeshHandle>);
static_assert(!std::is_convertible_v<uint32_t, MeshHandle>, "ids become handles only explicitly");
static_assert(!std::is_convertible_v<MeshHandle, uint32_t>);
static_assert(!std::is_invocable_v<decltype(&GpuDevice::Draw), GpuDevice&, TextureHandle, size_t,
                                   size_t, bool, MeshTopology>);
static_assert(!MeshHandle{} && MeshHandle{7} && MeshHandle{7}.id() == 7);

// A bad enum at `line` of this file: what the log says about it.
std::string ErrorLine(const LogCapture& log, int line) {
    const std::string site = "tests/engine/render/GpuDevice_test.cpp:" + std::to_string(line);
    for (const LogEntry& e : log.entries)
        if (e.message.find(site) != std::string::npos) return e.message;
    return {};
}

TEST(GlCheck, NamesTheCallAndItsSiteOncePerSiteAndLeavesTheErrorToTheCaller) {
    zel::test::GpuDisplay();
    while (glGetError() != GL_NO_ERROR) {
    }
    LogCapture log;
    int lines[2] = {};
    for (int i = 0; i < 3; ++i) {
        lines[0] = __LINE__ + 1;
        glBindTexture(GL_TEXTURE_2D + 0x77, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM)) << "the caller still sees its error";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    lines[1] = __LINE__ + 1;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, -1);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!ZEL_GL_CHECKS) {
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "release builds call GL unchecked";
        return;
    }
    EXPECT_EQ(ErrorLine(log, lines[0]),
              "GL error: glBindTexture at tests/engine/render/GpuDevice_test.cpp:" +
                  std::to_string(lines[0]) + ": GL_INVALID_ENUM");
    EXPECT_NE(ErrorLine(log, lines[1]).find("glTexParameteri"), std::string::npos);
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "one line per site, however often it fails";
}

// A linked program holds no shader objects: they (their source, and their compiled form when the
// driver did not find the program in its cache) go as soon as the program is linked.
TEST(GlPrograms, KeepNoShaderObjectsOnceLinked) {
    zel::test::GpuDisplay();
    std::vector<UniformInfo> uniforms;
    std::string error;
    ProgramHandle p = Gpu().CreateProgram(
        "#version 300 es\nin vec3 aPos;\nvoid main() { gl_Position = vec4(aPos, 1.0); }\n",
        "#version 300 es\nprecision mediump float;\nuniform vec4 uTint;\nout vec4 c;\n"
        "void main() { c = uTint; }\n",
        uniforms, error);
    ASSERT_TRUE(p) << error;
    GLint attached = -1, linked = 0;
    glGetProgramiv(p.id(), GL_ATTACHED_SHADERS, &attached);
    glGetProgramiv(p.id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(linked, GL_TRUE);
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(uniforms[0].name, "uTint");
    Gpu().DestroyProgram(p);
}

}  // namespace
