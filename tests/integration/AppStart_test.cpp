// The zelvora executable run as a user would: flags, start-up with good and bad content, exit
// codes and messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/PrefsStore.h"
#include "support/HeadlessApp.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

// Starts the real program through the shell and judges it by exit code, printed text and the files
// it leaves behind. Data picks one of the prepared content folders, and RunZelvora gives each run
// a data folder of its own. The replay test and the signal test build their own command lines,
// because they need the default data folder or a signal sent from outside. The state hash a run
// prints at its end is how two runs are compared.
fs::path Data(const char* name) {
    return fs::path(ZEL_SOURCE_DIR) / "tests/integration/data" / name;
}

zel::test::ProcessResult RunZelvora(const std::string& args, const fs::path& content = {}) {
    // Lives until the function returns, so the folder outlasts the run and is removed after it. No
    // state passes from one run to the next.
    zel::test::TempDir data;
    std::string cmd;
    // With no content given, the variable is left out and the program looks for its content by
    // itself.
    if (!content.empty()) cmd += "ZELVORA_CONTENT='" + content.string() + "' ";
    // Paths are quoted so that spaces survive the shell, while args goes in bare and is split into
    // separate flags. Error output is merged into the captured text, so messages are found
    // whichever stream they use.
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
    // Mistakes on the command line end with code 2, and an unknown scene name is one of them.
    // Content that cannot be loaded ends with 1, as the next test shows.
    const Case cases[] = {
        {"--help", 0, "--frames N"},
        {"--version", 0, std::string("zelvora ") + ZEL_VERSION},
        {"--bogus", 2, "zelvora: unknown flag '--bogus'\n(zelvora --help lists the flags)"},
        {"--frames", 2, "zelvora: flag '--frames' needs a number of frames\n"},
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
    // The good run comes first, so the failures below can be put down to the content and not to
    // the flags.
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
    // A message must carry the program's name and the place of the fault: the file with the path
    // inside the JSON, or with line and column where the text does not even parse.
    for (const Case& c : cases) {
        zel::test::ProcessResult r = RunZelvora(c.args, Data(c.content));
        EXPECT_EQ(r.code, 1) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find("zelvora: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output;
    }
}

// The README's record and replay, run as a player would with no --data-dir: the recording
// starts from the player's stored level, the replay from the one in the file whatever the data
// folder now holds, and neither changes the player's own preferences.
TEST(AppStart, ReplayStartsFromItsRecordedPrefsAndBotRunsLeaveThePlayersDataAlone) {
    zel::test::TempDir home, tmp, other;
    const fs::path data = home.path() / ".local/share/zelvora/zelvora";
    const fs::path replay = tmp.path() / "run.replay";
    // An empty XDG_DATA_HOME counts as unset, so the default folder falls under the private HOME,
    // where data points. TMPDIR is private too, which lets the end of the test count what the runs
    // left there.
    const std::string env = "HOME='" + home.path().string() + "' XDG_DATA_HOME= TMPDIR='" +
                            tmp.path().string() + "' SDL_VIDEODRIVER=offscreen " +
                            "SDL_AUDIODRIVER=dummy '" + zel::test::ZelvoraExecutable().string() +
                            "' --headless --null-renderer ";
    auto hashOf = [](const std::string& out) {
        const size_t at = out.find("state hash: ");
        // "state hash: " is 12 characters long, and the 16 after it are the hash. Output without
        // that line gives an empty string.
        return at == std::string::npos ? std::string() : out.substr(at + 12, 16);
    };
    auto storedLevel = [&](const fs::path& folder) {
        // Opens a new store on each call, so the answer comes from the folder as the program left
        // it.
        zel::PrefsStore prefs(folder);
        return prefs.GetInt("LevelNumber", -1);
    };
    // Level 19 counted from 0 is the "level 20" in the program's output.
    zel::PrefsStore(data).SetInt("LevelNumber", 19);

    zel::test::ProcessResult rec =
        zel::test::RunCommand(env + "--autoplay --frames 3600 --seed 7 --record '" +
                              replay.string() + "' --state-hash 2>&1");
    ASSERT_EQ(rec.code, 0) << rec.output;
    EXPECT_NE(rec.output.find("level 20: won"), std::string::npos) << rec.output;
    EXPECT_EQ(storedLevel(data), 19) << "the bot's win stays out of the player's progress";

    // Both folders now hold levels other than the recorded 19, so a replay that started from
    // either of them would play a different level and end with another hash.
    zel::PrefsStore(data).SetInt("LevelNumber", 23);
    zel::PrefsStore(other.path()).SetInt("LevelNumber", 2);
    // Runs once with the default data folder and once with one named by flag; neither may override
    // the level in the recording.
    for (const std::string& extra : {std::string(), "--data-dir '" + other.path().string() + "'"}) {
        zel::test::ProcessResult play = zel::test::RunCommand(env + "--replay '" + replay.string() +
                                                              "' --state-hash " + extra + " 2>&1");
        ASSERT_EQ(play.code, 0) << extra << "\n" << play.output;
        EXPECT_EQ(hashOf(play.output), hashOf(rec.output)) << extra << "\n" << play.output;
    }
    // A replay recorded again plays back the same.
    const fs::path again = home.path() / "again.replay";
    // The second recording goes under home and not into tmp, so the count at the end still finds a
    // single entry there.
    zel::test::ProcessResult copy = zel::test::RunCommand(
        env + "--replay '" + replay.string() + "' --record '" + again.string() + "' 2>&1");
    ASSERT_EQ(copy.code, 0) << copy.output;
    zel::test::ProcessResult second =
        zel::test::RunCommand(env + "--replay '" + again.string() + "' --state-hash 2>&1");
    EXPECT_EQ(hashOf(second.output), hashOf(rec.output)) << second.output;
    // Still the value written before the replays, although they played and won level 20 on this
    // same default folder.
    EXPECT_EQ(storedLevel(data), 23);
    // The private folders are gone with their runs; only the recording is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

// Without --frames a run goes on until stopped: headless it says how, and Ctrl+C or SIGTERM
// ends it cleanly, with or without a window (the null renderer in a window has no event pump).
TEST(AppStart, EndlessRunsSayHowToStopAndStopOnASignal) {
    struct Case {
        const char* signal;
        const char* args;
        bool saysHow;
    };
    // The last case runs without --headless, so it must not print the hint, but it has to react to
    // the signal all the same.
    const Case cases[] = {
        {"INT", "--headless --null-renderer --scene trail", true},
        {"TERM", "--headless --null-renderer --scene trail", true},
        {"TERM", "--null-renderer --autoplay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.args);
        zel::test::TempDir data;
        // timeout sends the signal after 2 seconds and kills the program if it is still alive 10
        // seconds later. With --preserve-status the exit code is the program's own instead of
        // timeout's 124, so 0 means that it ended by itself in good order.
        zel::test::ProcessResult r = zel::test::RunCommand(
            std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -k 10 ") +
            "--preserve-status -s " + c.signal + " 2 '" + zel::test::ZelvoraExecutable().string() +
            "' " + c.args + " --state-hash --data-dir '" + data.path().string() + "' 2>&1");
        EXPECT_EQ(r.code, 0) << r.output;
        // Compared with saysHow in both directions: the hint has to be there in the headless cases
        // and absent in the other.
        EXPECT_EQ(r.output.find("until stopped with Ctrl+C") != std::string::npos, c.saysHow)
            << r.output;
        // The hash is printed at the end of a run, so finding it shows that the signal led through
        // the normal way out.
        EXPECT_NE(r.output.find("state hash: "), std::string::npos) << r.output;
    }
}
