// Links, identifiers, frame rate, quitting and the data folder.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "support/HeadlessApp.h"

using namespace zel;
namespace fs = std::filesystem;

namespace {
// Exercises the static Application calls against headless worlds, with temporary folders standing
// in for the user's data folder. InFolder points a world at such a folder, so a test can close one
// world, open another on the same files and see what was stored. The static calls answer for the
// current world, which is why the tests keep an app alive while they ask. The later tests need no
// world: they change environment variables or pass a search path directly.
WorldOptions InFolder(const fs::path& dir) {
    WorldOptions o;
    o.dataDir = dir;
    return o;
}
}  // namespace

TEST(Application, OnlyWebAndMailLinksAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Schemes match in any letter case. Web links need the two slashes and a host, so a port alone
    // is refused, and a mail link needs something after its colon. Spaces, tabs and line breaks
    // are refused wherever they stand.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.zelvora.game", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/x", true},
        {"MailTo:help@example.com?subject=Zelvora%21%20Support&body=User%20ID", true},
        {"https://user@example.com:8080/path", true},
        {"https://[::1]:443/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {"https:example.com", false},
        {"https://", false},
        {"https://:80/", false},
        {"mailto:", false},
        {" https://example.com", false},
        {"https://example.com/\n--flag", false},
        {"https://exa mple.com", false},
        {"//example.com", false},
        {"example.com", false},
        {"", false},
        {"h\ttps://x", false},
    };
    test::HeadlessApp app;
    auto& a = app.world().Module<Application>();
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each link, so that a warning from an earlier refusal cannot satisfy
        // this one.
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.opened);
        if (c.opened) {
            // The expected count goes up before the comparison. It is asserted because back() on
            // an empty list would be undefined.
            ASSERT_EQ(a.openedURLs().size(), ++opened);
            EXPECT_EQ(a.openedURLs().back(), c.url);
        } else {
            EXPECT_EQ(a.openedURLs().size(), opened);
            EXPECT_TRUE(log.Contains("refused to open the link", LogLevel::Warning));
        }
    }
}

TEST(Application, DeviceIdIsStableAcrossWorldsAndSurvivesDeleteAll) {
    test::TempDir dir;
    std::string first;
    {
        test::HeadlessApp app(InFolder(dir.path()));
        first = Application::deviceUniqueIdentifier();
        // The form of a random (version 4) UUID: the third group starts with 4, the fourth with 8,
        // 9, a or b.
        EXPECT_TRUE(std::regex_match(
            first,
            std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
        Prefs::SetInt("LevelNumber", 3);
        // The identifier has a file of its own, device-id, so clearing the preferences must not
        // change it.
        Prefs::DeleteAll();
    }
    test::HeadlessApp again(InFolder(dir.path()));
    EXPECT_EQ(Application::deviceUniqueIdentifier(), first);

    test::TempDir other;
    // The previous world is still alive here, so the static call has to follow the newest one.
    test::HeadlessApp elsewhere(InFolder(other.path()));
    EXPECT_NE(Application::deviceUniqueIdentifier(), first);
}

TEST(Application, DamagedDeviceIdIsKeptAsideAndReplaced) {
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // world looks for it.
    std::ofstream(dir.path() / "device-id") << "not-an-id";
    std::string id;
    {
        // Created before the app, to catch the error whether it is logged at start or at the first
        // request.
        LogCapture log;
        test::HeadlessApp app(InFolder(dir.path()));
        id = Application::deviceUniqueIdentifier();
        EXPECT_TRUE(log.Contains("is damaged", LogLevel::Error));
    }
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36u);
    std::ifstream aside(dir.path() / "device-id.corrupt");
    std::string kept;
    std::getline(aside, kept);
    EXPECT_EQ(kept, "not-an-id");
    test::HeadlessApp again(InFolder(dir.path()));
    // The same identifier in a second world shows that the replacement was written, not just held
    // in memory.
    EXPECT_EQ(Application::deviceUniqueIdentifier(), id);
}

TEST(Application, IdentifierFrameRateAndQuit) {
    test::HeadlessApp app;
    app.world().settings().applicationIdentifier = "com.zelvora.game";
    EXPECT_EQ(Application::identifier(), "com.zelvora.game");
    EXPECT_EQ(Application::targetFrameRate(), 60);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_FLOAT_EQ(app.world().Module<Application>().targetFrameInterval(), 1.0f / 30.0f);
    // A negative rate means no pacing: the interval is exactly 0, not a negative time.
    Application::SetTargetFrameRate(-1);
    EXPECT_EQ(app.world().Module<Application>().targetFrameInterval(), 0.0f);

    EXPECT_FALSE(app.world().quitRequested);
    Application::Quit();
    EXPECT_TRUE(app.world().quitRequested);
}

namespace {
// Sets an environment variable for the scope of a test and puts the old value back.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        // Copied into a string, because the memory getenv points to may change once the variable
        // is set again.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~EnvOverride() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Not copied: the name must outlive this object, as the string literals used here do.
    const char* name_;
    // Empty when the variable was not set, which differs from being set to an empty text; the
    // destructor unsets it only in the first case.
    std::optional<std::string> old_;
};
}  // namespace

TEST(Application, DataFolderFollowsTheUserFolders) {
    test::TempDir home;
    // Declared after the folder, so HOME gets its old value back before the folder is removed.
    EnvOverride h("HOME", home.path().c_str());
    {
        EnvOverride x("XDG_DATA_HOME", "");  // empty counts as unset
        EXPECT_EQ(fs::path(Application::ResolveDataFolder({})).lexically_normal(),
                  (home.path() / ".local/share/zelvora/zelvora").lexically_normal());
    }
    {
        EnvOverride x("XDG_DATA_HOME", (home.path() / "xdg").c_str());
        fs::path p = Application::ResolveDataFolder({});
        EXPECT_EQ(p.lexically_normal(), (home.path() / "xdg/zelvora/zelvora/").lexically_normal());
        // The xdg folder did not exist either, so the missing parents must be created too.
        EXPECT_TRUE(fs::is_directory(p));
    }
    // A folder given by the caller is used as it is, with no subfolders added.
    EXPECT_EQ(Application::ResolveDataFolder(home.path() / "moved"), home.path() / "moved");
    EXPECT_TRUE(fs::is_directory(home.path() / "moved"));
}

// A desktop opens links through xdg-open when some folder of its PATH holds it as a program.
TEST(Application, LinkHandlerIsLookedForAlongThePath) {
    test::TempDir with, without, notProgram;
    std::ofstream(with.path() / "xdg-open") << "#!/bin/sh\n";
    std::filesystem::permissions(with.path() / "xdg-open", std::filesystem::perms::owner_all);
    std::ofstream(notProgram.path() / "xdg-open") << "text";
    // No execute bit for anyone, so the file does not count as a program even when the tests run
    // as root.
    std::filesystem::permissions(notProgram.path() / "xdg-open",
                                 std::filesystem::perms::owner_read);
    const std::string a = with.path().string(), b = without.path().string(),
                      c = notProgram.path().string();
    EXPECT_TRUE(Application::HasLinkHandler(a));
    EXPECT_TRUE(Application::HasLinkHandler(b + ":" + a));
    // Empty entries at the start or end must not stop the search.
    EXPECT_TRUE(Application::HasLinkHandler("::" + a + ":"));
    EXPECT_FALSE(Application::HasLinkHandler(b));
    EXPECT_FALSE(Application::HasLinkHandler(c));
    EXPECT_FALSE(Application::HasLinkHandler(""));
}
