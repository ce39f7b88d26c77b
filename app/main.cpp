// The zelvora executable: command line, project settings, then a world running the chosen scene.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/SceneManager.h"
#include "engine/run/World.h"

namespace {

// The scene started when --scene is not given.
constexpr const char* kDefaultScene = "trail";
constexpr float kFrameTime = 1.0f / 60.0f;

enum ExitCode { kOk = 0, kBadContent = 1, kBadFlags = 2 };

// One run of the program: options -> world -> loop. Window, renderer and screenshot set-up
// go into Start (before the scene loads) and Finish (after the last frame).
struct App {
    zel::Options options;
    std::unique_ptr<zel::World> world;

    explicit App(zel::Options o) : options(std::move(o)) {}

    bool Start(std::string& error) {
        zel::WorldOptions wo;
        wo.dataDir = options.dataDir;
        wo.headless = options.headless;
        world = std::make_unique<zel::World>(wo);
        if (!zel::SceneManager::LoadProjectSettings(*world, error)) return false;
        if (options.hasSeed) zel::Random::Seed(options.seed);
        std::string scene = options.scene.empty() ? kDefaultScene : options.scene;
        int index = world->settings().SceneIndex(scene);
        if (index < 0) {
            error = "scene '" + scene + "' is not in the project's scene list";
            return false;
        }
        return world->Module<zel::SceneManager>().LoadSceneNow(index, error);
    }

    // Headless runs step a fixed 1/60 s as fast as they can; windowed runs keep real time at
    // the application's target frame rate.
    void Loop() {
        using Clock = std::chrono::steady_clock;
        auto& application = world->Module<zel::Application>();
        auto last = Clock::now();
        for (long frame = 0; !world->quitRequested; ++frame) {
            if (options.frames >= 0 && frame >= options.frames) break;
            if (options.headless) {
                world->Frame(kFrameTime);
                continue;
            }
            auto due = last + std::chrono::duration<double>(application.targetFrameInterval());
            std::this_thread::sleep_until(due);
            auto now = Clock::now();
            world->Frame(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    }

    int Run() {
        std::string error;
        if (!Start(error)) {
            std::fprintf(stderr, "zelvora: %s\n", error.c_str());
            return kBadContent;
        }
        Loop();
        return kOk;
    }
};

}  // namespace

int main(int argc, char** argv) {
    zel::Options options;
    std::string error;
    if (!zel::CommandLine::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "zelvora: %s\n%s", error.c_str(), zel::CommandLine::Usage().c_str());
        return kBadFlags;
    }
    if (options.help) {
        std::fputs(zel::CommandLine::Usage().c_str(), stdout);
        return kOk;
    }
    if (options.version) {
        std::printf("zelvora %s\n", ZEL_VERSION);
        return kOk;
    }
    App app(std::move(options));
    return app.Run();
}
