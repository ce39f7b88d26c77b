// The preference file: round trips, damaged files, failed writes and the static store.
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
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

// Runs `body` in a child process, as the unprivileged user when `asNobody` (the tests run as root,
// where permissions block nothing). `body` returns what went wrong, or "" when all held.
std::string InChild(bool asNobody, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string failure;
        if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0))
            failure = "cannot switch to the unprivileged user";
        else
            failure = body();
        if (!failure.empty() && write(fds[1], failure.data(), failure.size()) < 0) _exit(3);
        _exit(failure.empty() ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "child did not exit normally: " + out;
    if (WEXITSTATUS(status) != 0 && out.empty()) return "child failed";
    return out;
}

std::string PrefsFile(const std::string& valuesJson) {
    return R"({"format":"zelvora-prefs","version":1,"values":)" + valuesJson + R"(,"crc32":"0"})";
}

int CountAsideCopies(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().rfind("prefs.json.corrupt", 0) == 0;
    return n;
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
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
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

// A replay's starting state: old keys go, the new set is stored; a bad key changes nothing.
TEST(Prefs, ReplaceAllStoresExactlyTheGivenValues) {
    test::TempDir dir;
    PrefsStore s(dir.path());
    s.SetInt("LevelNumber", 23);
    s.SetInt("Extra", 1);
    EXPECT_TRUE(s.ReplaceAll({{"LevelNumber", 19}, {"TotalGold", 250}}));
    PrefsStore again(dir.path());
    EXPECT_EQ(again.values(), s.values());
    EXPECT_EQ(again.GetInt("LevelNumber"), 19);
    EXPECT_FALSE(again.HasKey("Extra"));
    LogCapture log;
    EXPECT_FALSE(s.ReplaceAll({{"LevelNumber", 1}, {"\xff", 2}}));
    EXPECT_TRUE(log.Contains("not valid UTF-8", LogLevel::Error));
    EXPECT_EQ(s.GetInt("LevelNumber"), 19);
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

// Tests run as root, where permissions block nothing: the write is made to fail by a process out
// of file descriptors, and by a file size limit acting as a full disk.
TEST(Prefs, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    PrefsStore s(dir.path());
    ASSERT_TRUE(s.SetInt("LevelNumber", 4));
    const std::string before = ReadText(dir.path() / "prefs.json");

    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    {
        LogCapture log;
        rlimit none = files;
        none.rlim_cur = 0;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
        const bool storedNoFiles = s.SetInt("LevelNumber", 5);
        setrlimit(RLIMIT_NOFILE, &files);
        EXPECT_FALSE(storedNoFiles);
        EXPECT_TRUE(log.Contains("was not stored", LogLevel::Error));
    }
    EXPECT_EQ(ReadText(dir.path() / "prefs.json"), before);
    EXPECT_EQ(s.GetInt("LevelNumber"), 5);  // the session goes on with the new value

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
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    // With room again, setting a value memory already holds still writes what the file lacks,
    // and so does the next change.
    EXPECT_TRUE(s.SetInt("TotalGold", 99));
    EXPECT_EQ(PrefsStore(dir.path()).GetInt("TotalGold"), 99);
    EXPECT_TRUE(s.SetInt("AUDIO", 1));
    PrefsStore again(dir.path());
    EXPECT_EQ(again.GetInt("LevelNumber"), 5);
    EXPECT_EQ(again.GetInt("TotalGold"), 99);
}

// A store that would write what the file already holds leaves the file alone (seen here by a
// second store's file that a write would replace); a batch writes its changes once, at its end.
TEST(Prefs, WritesOnlyChangesAndABatchOnce) {
    test::TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    PrefsStore s(dir.path());
    ASSERT_TRUE(s.SetInt("LevelNumber", 4));
    ASSERT_TRUE(s.SetInt("TotalGold", 0));
    const std::string other = PrefsStore::Serialize({{"LevelNumber", 4}, {"Other", 1}});
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool writes;
    };
    const Case cases[] = {
        {"same value", [&] { return s.SetInt("LevelNumber", 4); }, false},
        {"absent key deleted", [&] { return s.DeleteKey("Absent"); }, false},
        {"same values replaced",
         [&] {
             return s.ReplaceAll({{"LevelNumber", 4}, {"TotalGold", 0}});
         },
         false},
        {"new value", [&] { return s.SetInt("TotalGold", 1); }, true},
        {"key deleted", [&] { return s.DeleteKey("TotalGold"); }, true},
    };
    for (const Case& c : cases) {
        WriteText(file, other);
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(ReadText(file) != other, c.writes) << c.what;
    }
    ASSERT_TRUE(s.DeleteAll());
    WriteText(file, other);
    EXPECT_TRUE(s.DeleteAll());  // nothing left to delete
    EXPECT_EQ(ReadText(file), other);
    {
        PrefsStore::Batch outer(&s);
        {
            PrefsStore::Batch inner(&s);
            EXPECT_TRUE(s.SetInt("AUDIO", 1));
        }
        EXPECT_TRUE(s.SetInt("LevelNumber", 0));
        EXPECT_EQ(ReadText(file), other);  // held until the last batch ends
    }
    PrefsStore again(dir.path());
    EXPECT_EQ(again.values(), s.values());
    EXPECT_EQ(again.values().size(), 2u);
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

// Files built to break the reader rather than by chance damage: each is reported in one short
// line, kept aside, and the store runs on defaults.
TEST(Prefs, HostileFilesAreSetAsideNotFatal) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    const std::string hugeKey(1 << 20, 'k');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"format a number", R"({"format":7,"version":1,"values":{},"crc32":"0"})"},
        {"format an object", R"({"format":{"a":1},"version":1,"values":{},"crc32":"0"})"},
        {"version a text", R"({"format":"zelvora-prefs","version":"1","values":{},"crc32":"0"})"},
        {"version a fraction",
         R"({"format":"zelvora-prefs","version":1.0,"values":{},"crc32":"0"})"},
        {"values an array", R"({"format":"zelvora-prefs","version":1,"values":[1],"crc32":"0"})"},
        {"checksum a number", R"({"format":"zelvora-prefs","version":1,"values":{},"crc32":0})"},
        {"value a text", PrefsFile(R"({"a":"1"})")},
        {"value null", PrefsFile(R"({"a":null})")},
        {"value nested deeply", PrefsFile("{\"a\":" + deep + "}")},
        {"file nested deeply", deep},
        {"huge key", PrefsFile("{\"" + hugeKey + "\":1.5}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        WriteText(dir.path() / "prefs.json", c.text);
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_TRUE(s.values().empty());
        ASSERT_TRUE(log.Contains("is damaged", LogLevel::Error));
        for (const LogEntry& e : log.entries) EXPECT_LT(e.message.size(), 400u) << e.message;
        EXPECT_EQ(ReadText(dir.path() / "prefs.json.corrupt"), c.text);
        EXPECT_TRUE(s.SetInt("LevelNumber", 1));
    }
}

// A key is a name: bytes that are not UTF-8 are refused, and the file stays readable (two such
// keys once collided on their replacement characters and broke the checksum).
TEST(Prefs, KeysThatAreNotUtf8AreRefused) {
    test::TempDir dir;
    PrefsStore s(dir.path());
    ASSERT_TRUE(s.SetInt("LevelNumber", 9));
    const char* bad[] = {"\xff", "\xfe", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"};
    for (const char* key : bad) {
        SCOPED_TRACE(testing::PrintToString(key));
        LogCapture log;
        EXPECT_FALSE(s.SetInt(key, 1));
        EXPECT_TRUE(log.Contains("not valid UTF-8", LogLevel::Error));
        EXPECT_FALSE(s.HasKey(key));
    }
    EXPECT_TRUE(s.SetInt("caf\xc3\xa9 \xf0\x9f\x8e\xae", 3));  // valid multi-byte keys still work
    LogCapture log;
    PrefsStore again(dir.path());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(again.GetInt("LevelNumber"), 9);
    EXPECT_EQ(again.GetInt("caf\xc3\xa9 \xf0\x9f\x8e\xae"), 3);
    EXPECT_EQ(again.values().size(), 2u);
}

// Starts that store nothing leave the damaged file where it is; it is kept aside once, and the
// store still accepts changes after many such starts.
TEST(Prefs, ADamagedFileIsKeptAsideOnceOverManyStarts) {
    test::TempDir dir;
    WriteText(dir.path() / "prefs.json", "damaged");
    for (int i = 0; i < PrefsStore::kMaxAsideCopies + 20; ++i) PrefsStore s(dir.path());
    EXPECT_EQ(CountAsideCopies(dir.path()), 1);
    PrefsStore s(dir.path());
    EXPECT_TRUE(s.SetInt("LevelNumber", 2));
    EXPECT_EQ(PrefsStore(dir.path()).GetInt("LevelNumber"), 2);
}

// A file this process may not read is not damaged: it is reported, left as it is (not renamed,
// not overwritten), and the run goes on with defaults.
TEST(Prefs, UnreadableFileIsKeptAndNeverOverwritten) {
    test::TempDir dir;
    const std::string stored = PrefsStore::Serialize({{"LevelNumber", 40}});
    WriteText(dir.path() / "prefs.json", stored);
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(dir.path() / "prefs.json", fs::perms::none);
    EXPECT_EQ(InChild(true,
                      [&]() -> std::string {
                          LogCapture log;
                          PrefsStore s(dir.path());
                          if (!log.Contains("Permission denied", LogLevel::Error))
                              return "no error naming the lack of permission";
                          if (s.GetInt("LevelNumber", -1) != -1) return "not on defaults";
                          if (s.SetInt("LevelNumber", 1)) return "a change was stored";
                          return "";
                      }),
              "");
    EXPECT_EQ(CountAsideCopies(dir.path()), 0);
    EXPECT_EQ(ReadText(dir.path() / "prefs.json"), stored);
}

// Two instances on one data folder each write whole files under their own temporary names:
// every write succeeds and the file always reads back (the last writer's values win).
TEST(Prefs, TwoProcessesWritingOneFolderNeverFail) {
    test::TempDir dir;
    auto writer = [&](const char* key) {
        return [&dir, key]() -> std::string {
            PrefsStore s(dir.path());
            for (int i = 0; i < 150; ++i)
                if (!s.SetInt(key, i))
                    return std::string(key) + " write " + std::to_string(i) + " failed";
            return "";
        };
    };
    fflush(nullptr);
    pid_t other = fork();
    if (other == 0) _exit(InChild(false, writer("TotalGold")).empty() ? 0 : 1);
    const std::string mine = InChild(false, writer("LevelNumber"));
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(mine, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    LogCapture log;
    PrefsStore after(dir.path());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(CountAsideCopies(dir.path()), 0);
}

// A write killed halfway leaves its temporary behind; the next start clears those of processes
// that are gone and keeps those of live ones.
TEST(Prefs, TemporariesOfDeadProcessesAreRemoved) {
    test::TempDir dir;
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const fs::path dead = dir.path() / ("prefs.json.tmp." + std::to_string(gone) + ".0");
    const fs::path live = dir.path() / ("prefs.json.tmp." + std::to_string(getppid()) + ".0");
    WriteText(dead, "{");
    WriteText(live, "{");
    PrefsStore s(dir.path());
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
}
