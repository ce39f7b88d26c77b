// The preference file: round trips, damaged files, failed writes and the static store.
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "support/HeadlessApp.h"

using namespace zel;
namespace fs = std::filesystem;

namespace {

WorldOptions InFolder(const fs::path& dir) {
    WorldOptions o;
    o.dataDir = dir;
    return o;
}

std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

}  // namespace

TEST(Prefs, RoundTripAcrossAFreshLoad) {
    test::TempDir dir;
    {
        PrefsStore s(dir.path());
        EXPECT_FALSE(s.HasKey("LevelNumber"));
        EXPECT_EQ(s.GetInt("AUDIO", 1), 1);
        EXPECT_TRUE(s.SetInt("LevelNumber", 7));
        EXPECT_TRUE(s.SetInt("TotalGold", -2147483647 - 1));
        EXPECT_TRUE(s.SetInt("AUDIO", 0));
        EXPECT_TRUE(s.SetInt("with \"quotes\"\n and ünïcode", 2147483647));
        EXPECT_TRUE(s.DeleteKey("AUDIO"));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp"));
    PrefsStore again(dir.path());
    EXPECT_EQ(again.GetInt("LevelNumber", 0), 7);
    EXPECT_EQ(again.GetInt("TotalGold", 0), -2147483647 - 1);
    EXPECT_EQ(again.GetInt("with \"quotes\"\n and ünïcode", 0), 2147483647);
    EXPECT_FALSE(again.HasKey("AUDIO"));
    EXPECT_EQ(again.values().size(), 3u);
}

TEST(Prefs, DeleteAllIsStored) {
    test::TempDir dir;
    PrefsStore s(dir.path());
    s.SetInt("LevelNumber", 3);
    s.SetInt("TotalGold", 40);
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_FALSE(s.HasKey("LevelNumber"));
    PrefsStore again(dir.path());
    EXPECT_TRUE(again.values().empty());
}

// Each damaged file is reported, kept aside byte for byte, read as empty, and replaced by the
// next change.
TEST(Prefs, DamagedFileIsKeptAsideAndReplacedAtTheNextChange) {
    std::string good = PrefsStore::Serialize({{"LevelNumber", 12}, {"TotalGold", 5}});
    std::string flipped = good;
    flipped.replace(flipped.find("12"), 2, "13");  // valid JSON, wrong checksum
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"edited value", flipped},
        {"not an object", "[1,2,3]"},
        {"no checksum", R"({"format":"zelvora-prefs","version":1,"values":{"a":1}})"},
        {"value not an integer",
         R"({"format":"zelvora-prefs","version":1,"values":{"a":1.5},"crc32":"0"})"},
        {"value out of range",
         R"({"format":"zelvora-prefs","version":1,"values":{"a":4294967296},"crc32":"0"})"},
        {"binary", std::string("\0\xff\x13garbage", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.path() / "prefs.json";
        WriteText(file, c.text);
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_TRUE(s.values().empty());
        EXPECT_TRUE(log.Contains("is damaged", LogLevel::Error));
        EXPECT_EQ(ReadText(dir.path() / "prefs.json.corrupt"), c.text);
        EXPECT_EQ(ReadText(file), c.text);  // untouched until a change is stored

        EXPECT_TRUE(s.SetInt("LevelNumber", 1));
        PrefsStore again(dir.path());
        EXPECT_EQ(again.GetInt("LevelNumber", -1), 1);
        EXPECT_EQ(again.values().size(), 1u);
    }
}

TEST(Prefs, SecondDamageKeepsTheFirstCopy) {
    test::TempDir dir;
    WriteText(dir.path() / "prefs.json", "first");
    { PrefsStore s(dir.path()); }
    WriteText(dir.path() / "prefs.json", "second");
    { PrefsStore s(dir.path()); }
    EXPECT_EQ(ReadText(dir.path() / "prefs.json.corrupt"), "first");
    EXPECT_EQ(ReadText(dir.path() / "prefs.json.corrupt.1"), "second");
}

// Tests run as root, where permissions block nothing: the write is made to fail by a folder
// standing where the temporary file goes, and by a file size limit acting as a full disk.
TEST(Prefs, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    PrefsStore s(dir.path());
    ASSERT_TRUE(s.SetInt("LevelNumber", 4));
    const std::string before = ReadText(dir.path() / "prefs.json");

    fs::create_directory(dir.path() / "prefs.json.tmp");
    {
        LogCapture log;
        EXPECT_FALSE(s.SetInt("LevelNumber", 5));
        EXPECT_TRUE(log.Contains("was not stored", LogLevel::Error));
    }
    EXPECT_EQ(ReadText(dir.path() / "prefs.json"), before);
    EXPECT_EQ(s.GetInt("LevelNumber"), 5);  // the session goes on with the new value
    fs::remove(dir.path() / "prefs.json.tmp");

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool stored;
    {
        LogCapture log;
        stored = s.SetInt("TotalGold", 99);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_TRUE(log.Contains("was not stored", LogLevel::Error));
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(stored);
    EXPECT_EQ(ReadText(dir.path() / "prefs.json"), before);
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp"));

    // With room again, the next change stores everything held in memory.
    EXPECT_TRUE(s.SetInt("AUDIO", 1));
    PrefsStore again(dir.path());
    EXPECT_EQ(again.GetInt("LevelNumber"), 5);
    EXPECT_EQ(again.GetInt("TotalGold"), 99);
}

TEST(Prefs, UnusableFolderIsReportedWithoutCrashing) {
    LogCapture log;
    PrefsStore s("/proc/self/zelvora-prefs");
    EXPECT_FALSE(s.SetInt("LevelNumber", 1));
    EXPECT_EQ(s.GetInt("LevelNumber"), 1);
    EXPECT_GE(log.Count(LogLevel::Error), 1);
}

TEST(Prefs, StaticCallsUseTheCurrentWorldsDataFolder) {
    test::TempDir dir;
    {
        test::HeadlessApp app(InFolder(dir.path()));
        EXPECT_EQ(Prefs::GetInt("LevelNumber", 0), 0);
        Prefs::SetInt("LevelNumber", 2);
    }
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.json"));
    test::HeadlessApp next(InFolder(dir.path()));
    EXPECT_EQ(Prefs::GetInt("LevelNumber", 0), 2);
    EXPECT_TRUE(Prefs::DeleteAll());
    EXPECT_FALSE(Prefs::HasKey("LevelNumber"));
}
