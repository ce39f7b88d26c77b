// Files from outside (preferences, replays, content) that are not plain files of a sane size:
// every reader refuses them with a message, without reading them to the end or waiting on them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/input/InputRecording.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/ContentFile.h"
#include "support/HeadlessApp.h"

using namespace zel;
namespace fs = std::filesystem;

namespace {

// The kinds of file a user or another program can leave where a reader looks; each makes `path`
// and says what the refusal must mention.
struct Hostile {
    const char* name;
    std::function<void(const fs::path& path, size_t limit)> make;
    const char* says;
};

const Hostile kHostile[] = {
    {"a FIFO without a writer", [](const fs::path& p, size_t) { mkfifo(p.c_str(), 0644); },
     "not a regular file"},
    {"a link to /dev/zero", [](const fs::path& p, size_t) { fs::create_symlink("/dev/zero", p); },
     "not a regular file"},
    {"a folder", [](const fs::path& p, size_t) { fs::create_directory(p); }, "folder"},
    {"one byte over the limit",
     [](const fs::path& p, size_t limit) {
         std::ofstream(p).close();
         fs::resize_file(p, limit + 1);  // sparse: costs no disk
     },
     "larger than"},
};

class OutsideFiles : public testing::Test {
protected:
    // A reader that waits on a FIFO would hang the suite; this ends it instead.
    void SetUp() override { alarm(30); }
    void TearDown() override { alarm(0); }
};

TEST_F(OutsideFiles, TheSharedReaderRefusesWithoutReading) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        test::TempDir dir;
        const fs::path p = dir.path() / "file";
        h.make(p, 1000);
        std::string out = "old", error;
        EXPECT_EQ(AtomicFile::Read(p, 1000, out, error), AtomicFile::ReadStatus::Failed);
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find(h.says), std::string::npos) << error;
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
    }
    test::TempDir dir;
    std::ofstream(dir.path() / "exact") << std::string(1000, 'x');
    std::string out, error;
    EXPECT_EQ(AtomicFile::Read(dir.path() / "exact", 1000, out, error), AtomicFile::ReadStatus::Ok)
        << error;
    EXPECT_EQ(out.size(), 1000u) << "the limit itself is allowed";
}

TEST_F(OutsideFiles, PreferencesStartOnDefaultsAndKeepTheFileAside) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        test::TempDir dir;
        h.make(dir.path() / PrefsStore::kFileName, PrefsStore::kMaxFileBytes);
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_TRUE(s.values().empty());
        EXPECT_TRUE(log.Contains(h.says, LogLevel::Error));
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path() / "prefs.json.corrupt")))
            << "whatever it was is kept, not removed";
        EXPECT_TRUE(s.SetInt("LevelNumber", 3));
        EXPECT_EQ(PrefsStore(dir.path()).values().size(), 1u) << "a plain file again";
    }
}

TEST_F(OutsideFiles, ReplaysAndContentAreRefusedWithTheirName) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        test::TempDir dir;
        const fs::path replay = dir.path() / "run.replay";
        h.make(replay, InputRecording::kMaxFileBytes);
        InputRecording r;
        std::string error;
        EXPECT_FALSE(r.Load(replay, error));
        EXPECT_NE(error.find("run.replay"), std::string::npos) << error;
        EXPECT_NE(error.find(h.says), std::string::npos) << error;

        const fs::path scene = dir.path() / "scene.json";
        h.make(scene, ContentFile::kMaxFileBytes);
        std::string text;
        error.clear();
        EXPECT_FALSE(ContentFile::Read(scene, text, error));
        EXPECT_NE(error.find("scene.json"), std::string::npos) << error;
        EXPECT_NE(error.find(h.says), std::string::npos) << error;
    }
}

}  // namespace
