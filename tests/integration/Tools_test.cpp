// The tools and scripts that the README and their usage texts say to run as commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Looks at the files directly inside four folders of the source tree, without descending further,
// and fails for each regular file that begins with #! but lacks its owner's execute bit.
TEST(Tools, EveryScriptWithAnInterpreterLineIsExecutable) {
    int scripts = 0;
    for (const char* folder : {"tools", "scripts", "bench/startup", ".ci"}) {
        for (const fs::directory_entry& e :
             fs::directory_iterator(fs::path(ZEL_SOURCE_DIR) / folder)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            char head[2] = {};
            // A file shorter than two bytes fails the read and is passed over.
            if (!in.read(head, 2) || head[0] != '#' || head[1] != '!') continue;
            ++scripts;
            EXPECT_NE(fs::status(e.path()).permissions() & fs::perms::owner_exec, fs::perms::none)
                << e.path() << " starts with #! but cannot be run as a command (chmod +x)";
        }
    }
    // Without this, a scan that matched no script would pass.
    EXPECT_GT(scripts, 0) << "no scripts found under " << ZEL_SOURCE_DIR;
}
