// The local service backends: one JSON line per call, and the social start-up callbacks.
#include "engine/services/Services.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PlatformEvents.h"
#include "support/HeadlessApp.h"

using namespace zel;
using nlohmann::json;

namespace {

// Gives an empty list when the file is missing, because the first getline fails. A line that is
// not valid JSON makes parse throw, which fails the calling test.
std::vector<json> ReadLines(const std::filesystem::path& p) {
    std::vector<json> out;
    std::ifstream f(p);
    for (std::string line; std::getline(f, line);) out.push_back(json::parse(line));
    return out;
}

// Hands the event straight to Dispatch instead of SDL's queue, so its effects can be checked as
// soon as this returns, with no frame in between.
void SendWindowEvent(uint8_t which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    PlatformEvents::Dispatch(e);
}

// Passes itself as the owner of both callbacks. They capture this, so the service must not call
// them once the component is destroyed.
struct SocialUser : Component {
    int initCalls = 0;
    std::vector<bool> hides;
    void Begin() {
        Services::socialNetwork().Initialize(
            *this, [this] { ++initCalls; }, [this](bool shown) { hides.push_back(shown); },
            std::nullopt);
    }
};

}  // namespace

TEST(Services, FileBackendWritesOneLinePerCall) {
    test::HeadlessApp app;
    Services::gameAnalytics().Initialize();
    Services::gameAnalytics().AddProgressionEvent(ProgressionStatus::Start, "Level_0");
    Services::gameAnalytics().AddProgressionEvent(ProgressionStatus::Complete, "Level_-1");
    Services::publisherAnalytics().GameStarted("0");
    Services::publisherAnalytics().GameFinished(true, 0.0f, "0", nullptr);
    PublisherAnalytics::Properties extra{{"mode", "daily"}};
    Services::publisherAnalytics().GameFinished(false, 2.5f, "12", &extra);

    // The app is still running here, so the lines must already be in the file and not wait for
    // shutdown.
    auto lines = ReadLines(app.dataDir() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 6u);
    // Comparing the whole object also proves that no other field is written, which the checks of
    // single fields below do not.
    EXPECT_EQ(lines[0], json({{"service", "game-analytics"}, {"call", "initialize"}}));
    EXPECT_EQ(lines[1]["status"], "start");
    EXPECT_EQ(lines[1]["progression"], "Level_0");
    EXPECT_EQ(lines[2]["status"], "complete");
    EXPECT_EQ(lines[2]["progression"], "Level_-1");
    EXPECT_EQ(lines[3],
              json({{"service", "publisher-analytics"}, {"call", "game-started"}, {"level", "0"}}));
    EXPECT_EQ(lines[4]["levelCompleted"], true);
    EXPECT_EQ(lines[4]["score"], 0.0);
    EXPECT_EQ(lines[4]["level"], "0");
    EXPECT_TRUE(lines[4]["extra"].is_null());
    EXPECT_EQ(lines[5]["extra"], json({{"mode", "daily"}}));
}

// Both runs share one data folder, and each app is destroyed at the end of its loop pass. The
// second world must append to the file it finds; starting it afresh would leave only level "1".
TEST(Services, LogKeepsEarlierRunsAndSurvivesAFreshWorld) {
    test::TempDir dir;
    WorldOptions o;
    o.dataDir = dir.path();
    for (int run = 0; run < 2; ++run) {
        test::HeadlessApp app(o);
        Services::publisherAnalytics().GameStarted(std::to_string(run));
    }
    auto lines = ReadLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["level"], "0");
    EXPECT_EQ(lines[1]["level"], "1");
}

TEST(Services, SocialStartUpCompletesNextFrameAndReportsWindowVisibility) {
    test::HeadlessApp app;
    // Swapped in before the first service call, so the records stay in memory and analytics.jsonl
    // is never created, as checked further down.
    MemoryRecorder& mem = app.world().Module<Services>().UseMemoryRecorder();
    auto* user = app.Create("M_Facebook")->AddComponent<SocialUser>();
    SendWindowEvent(SDL_WINDOWEVENT_HIDDEN);  // before start-up: nobody to tell
    user->Begin();  // completion waits for the next input phase, as a real service's would
    EXPECT_EQ(user->initCalls, 0);
    EXPECT_FALSE(Services::socialNetwork().isInitialized());
    app.Step();
    EXPECT_EQ(user->initCalls, 1);
    EXPECT_TRUE(Services::socialNetwork().isInitialized());

    // Four events give three reports: shown is true, minimized is false, hidden changes nothing
    // after minimized, and restored is true again.
    SendWindowEvent(SDL_WINDOWEVENT_SHOWN);
    SendWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    SendWindowEvent(SDL_WINDOWEVENT_HIDDEN);  // still hidden: no second report
    SendWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(user->hides, (std::vector<bool>{true, false, true}));

    auto calls = mem.Of("social");
    // One initialize, one init-complete and the three visibility reports. The hidden event sent
    // before start-up left no record.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0]["call"], "initialize");
    EXPECT_TRUE(calls[0]["authResponse"].is_null());
    EXPECT_EQ(calls[1]["call"], "init-complete");
    EXPECT_EQ(calls[2],
              json({{"service", "social"}, {"call", "hide-game"}, {"isGameShown", true}}));
    EXPECT_FALSE(std::filesystem::exists(app.dataDir() / "analytics.jsonl"));

    // Once the owner is gone its callbacks are dropped.
    app.scene().Destroy(&user->gameObject());
    // Destroy takes effect at the end of the frame, so this step is what really removes the
    // component. user must not be read after it.
    app.Step();
    SendWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    // The window was last shown, so hiding it is a change and is still recorded as the sixth
    // entry, although there is no owner left to call.
    EXPECT_EQ(mem.Of("social").size(), 6u);
}

// A folder with the log's name makes opening the file fail. Both calls run into it, but only the
// first may log an error, or a game with an unwritable log would repeat the message at every call.
TEST(Services, UnwritableLogIsReportedOnce) {
    test::HeadlessApp app;
    std::filesystem::create_directory(app.dataDir() / "analytics.jsonl");  // a folder in the way
    LogCapture log;
    Services::gameAnalytics().Initialize();
    Services::gameAnalytics().Initialize();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
