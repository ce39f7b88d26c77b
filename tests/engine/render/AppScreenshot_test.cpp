// The zelvora executable's window handling as a user meets it: --screenshot writes the frame it
// ends on, a windowed run without a display says so in one line and runs headless, and a
// screenshot cannot be asked of the null renderer.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/HeadlessApp.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

// The tests here start the built program through a shell command and judge it from outside, by
// exit code, captured output and the PNG it saves. RunZelvora unsets the display variables and the
// video driver first, so a desktop session cannot change the outcome, and the assignments in env
// then apply on top, which lets a caller choose a driver again. Standard error is merged into the
// output, so checks on its text cover both streams. Pixel reopens a saved picture to sample it.
test::ProcessResult RunZelvora(const std::string& env, const std::string& args) {
    zel::test::TempDir data;
    fs::path content = fs::path(ZEL_SOURCE_DIR) / "tests/engine/render/data/app";
    return test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                            " ZELVORA_CONTENT='" + content.string() + "' SDL_AUDIODRIVER=dummy '" +
                            test::ZelvoraExecutable().string() + "' " + args + " --data-dir '" +
                            data.path().string() + "' 2>&1");
}

// RGB of a pixel counted from the top-left, as PNG viewers show it.
std::array<int, 3> Pixel(const fs::path& png, int x, int y, int& w, int& h) {
    int n = 0;
    // Asking for 3 channels makes stb convert whatever the file holds, so a pixel is three bytes
    // and a row w * 3; n merely receives the file's own count.
    unsigned char* d = stbi_load(png.c_str(), &w, &h, &n, 3);
    // -1 is no byte value, so the checks near 255 and 128 fail if the file did not load.
    std::array<int, 3> rgb{-1, -1, -1};
    if (!d) return rgb;
    // Rows follow one another from the top: in a 540 wide image (270, 300) is pixel 162270, byte
    // 486810. x and y must lie inside the image.
    const unsigned char* p = d + (static_cast<size_t>(y) * w + x) * 3;
    rgb = {p[0], p[1], p[2]};
    stbi_image_free(d);
    return rgb;
}

TEST(AppScreenshot, HeadlessRunWritesTheLastFrame) {
    zel::test::TempDir out;
    fs::path shot = out.path() / "frame.png";
    test::ProcessResult r =
        RunZelvora("SDL_VIDEODRIVER=offscreen",
                   "--scene trail --headless --frames 3 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    int w = 0, h = 0;
    auto quad = Pixel(shot, 270, 300, w, h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_NEAR(quad[0], 255, 2) << "the red quad";
    EXPECT_NEAR(quad[2], 0, 2);
    auto centre = Pixel(shot, 270, 480, w, h);
    EXPECT_NEAR(centre[1], 255, 2) << "the interface overlay is in the picture";
    EXPECT_NEAR(centre[0], 0, 2);
    auto top = Pixel(shot, 270, 5, w, h);
    EXPECT_NEAR(top[2], 128, 2) << "background above the quad";
}

TEST(AppScreenshot, WindowedRunWithoutDisplayFallsBackAndSaysWhere) {
    zel::test::TempDir out;
    fs::path shot = out.path() / "fallback.png";
    test::ProcessResult r =
        RunZelvora("", "--scene trail --frames 2 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("no display available"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(shot.string()), std::string::npos) << r.output;
    // The count covers the whole output, so a further log line on either stream fails the test.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_TRUE(fs::exists(shot));
}

TEST(AppScreenshot, NullRendererRefusesScreenshotsAndRunsWithoutOne) {
    test::ProcessResult bad =
        RunZelvora("", "--scene trail --null-renderer --frames 2 --screenshot x.png");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("--null-renderer"), std::string::npos) << bad.output;
    test::ProcessResult ok = RunZelvora("", "--scene trail --null-renderer --headless --frames 30");
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_EQ(ok.output, "");
}

}  // namespace
