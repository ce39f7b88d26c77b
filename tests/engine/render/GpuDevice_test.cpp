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

}  // namespace
