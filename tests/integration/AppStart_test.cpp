// The zelvora executable run as a user would: flags, start-up with good and bad content, exit
// codes and messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/HeadlessApp.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

fs::path Data(const char* name) {
    return fs::path(ZEL_SOURCE_DIR) / "tests/integration/data" / name;
}

zel::test::ProcessResult RunZelvora(const std::string& args, const fs::path& content = {}) {
    zel::test::TempDir data;
    std::string cmd;
    if (!content.empty()) cmd += "ZELVORA_CONTENT='" + content.string() + "' ";
    cmd += "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
           zel::test::ZelvoraExecutable().string() + "' " + args + " --data-dir '" +
           data.path().string() + "' 2>&1";
    return zel::test::RunCommand(cmd);
}

}  // namespace

TEST(AppStart, FlagsHelpAndVersion) {
    struct Case {
        std::string args;
        int code;
        std::string expected;
    };
    const Case cases[] = {
        {"--help", 0, "--frames N"},
        {"--version", 0, std::string("zelvora ") + ZEL_VERSION},
        {"--bogus", 2, "zelvora: unknown flag '--bogus'\nusage: zelvora"},
        {"--frames", 2, "zelvora: flag '--frames' needs a number of frames\nusage:"},
        {"--scene moon", 2, "unknown scene 'moon'"},
    };
    for (const Case& c : cases) {
        zel::test::ProcessResult r = RunZelvora(c.args, Data("ok"));
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output;
    }
    zel::test::ProcessResult help = RunZelvora("--help");
    for (const char* f : {"--scene", "--headless", "--null-renderer", "--frames", "--autoplay",
                          "--screenshot", "--data-dir", "--seed", "--gizmos", "--version"})
        EXPECT_NE(help.output.find(f), std::string::npos) << f;
}

TEST(AppStart, RunsAGoodSceneAndStopsOnBadContent) {
    zel::test::ProcessResult ok =
        RunZelvora("--scene trail --headless --frames 3 --seed 5", Data("ok"));
    EXPECT_EQ(ok.code, 0) << ok.output;

    struct Case {
        std::string args;
        const char* content;
        std::string expected;
    };
    const Case cases[] = {
        {"--headless --frames 1 --scene trail", "bad",
         "scenes/trail.json: /objects/0/components/0/type: unknown component type "
         "'NoSuchComponent'"},
        {"--headless --frames 1 --scene water", "bad",
         "scenes/water.json: line 3, column 1: syntax error"},
        {"--headless --frames 1 --scene game", "bad",
         "scenes/game.json: /objects/0/layer: expected a layer"},
        // The game is the scene started without --scene.
        {"--headless --frames 1", "ok", "scenes/game.json: file not found"},
        {"--headless --frames 1", "nowhere", "project.json: file not found"},
    };
    for (const Case& c : cases) {
        zel::test::ProcessResult r = RunZelvora(c.args, Data(c.content));
        EXPECT_EQ(r.code, 1) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find("zelvora: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output;
    }
}
