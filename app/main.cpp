// The zelvora executable: command line, project settings, then a world running the chosen scene.
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/RegisterAllTypes.h"
#include "bot/AutoPlayer.h"
#include "bot/StateHash.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Host.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Display.h"
#include "engine/render/Gizmos.h"
#include "engine/render/RenderModule.h"
#include "engine/run/Random.h"
#include "engine/run/World.h"

namespace {

// The scene started when --scene is not given.
constexpr const char* kDefaultScene = "game";
constexpr float kFrameTime = 1.0f / 60.0f;

// A windowed run that finds no display runs this many frames headless and keeps the last one.
constexpr int kFallbackFrames = 120;

enum ExitCode { kOk = 0, kBadContent = 1, kBadFlags = 2, kNoDisplay = 3 };

// Ctrl+C (SIGINT) and SIGTERM end the run after the frame under way, so a recording is still
// saved and the state hash printed. Every signal only asks again: senders such as timeout(1)
// signal the process and its group, so one request can arrive twice. Installed before SDL starts,
// so SDL leaves them alone: it would turn them into a quit event, which nothing pumps in a run
// without a window.
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) {
    gInterrupted = 1;
}

// A data folder of its own for a run that must leave the player's progress alone (the bot, a
// recording, a replay): made in the temporary folder, with a copy of the stored preferences,
// and removed with everything in it when the run ends.
class PrivateDataFolder {
public:
    ~PrivateDataFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

    // `copyFrom` empty: the folder starts with no stored preferences.
    bool Create(const std::filesystem::path& copyFrom, std::string& error) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zelvora-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a private data folder in " +
                    std::filesystem::temp_directory_path().string() + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        if (copyFrom.empty()) return true;
        const std::filesystem::path prefs = copyFrom / zel::PrefsStore::kFileName;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(prefs, ec)) return true;  // nothing stored yet
        std::filesystem::copy_file(prefs, path_ / zel::PrefsStore::kFileName, ec);
        if (ec) {
            error = "cannot copy the stored preferences " + prefs.string() +
                    " into a private data folder: " + ec.message();
            return false;
        }
        return true;
    }

private:
    std::filesystem::path path_;
};

// One run of the program: options -> world -> loop. Window, renderer and screenshot set-up
// go into Start (before the scene loads) and Finish (after the last frame).
struct App {
    zel::Options options;
    // Before the world: the input's observer writes into it until the world is gone.
    zel::InputRecording recording;
    bool recordingInput = false;
    // What --replay feeds; a run can replay one file and record another at once.
    zel::InputRecording replay;
    bool replaying = false;
    size_t replayCursor = 0;
    // Declared before the world, so it is removed after the world has written its last change.
    PrivateDataFolder privateData;
    std::unique_ptr<zel::Display> display;
    std::unique_ptr<zel::World> world;

    explicit App(zel::Options o) : options(std::move(o)), framesAsked(options.frames) {}
    const int framesAsked;

    ~App() {
        if (world)
            if (auto* scenes = world->FindModule<zel::SceneManager>()) scenes->AwaitPrepared();
        // The world's GPU resources go before the context that holds them.
        if (display) display->Detach();
        world.reset();
        display.reset();
    }

    // Window (or offscreen context, or no GPU) before the world, so assets made while the
    // scene loads land on the right device.
    bool OpenDisplay(std::string& error) {
        zel::DisplayOptions d;
        d.headless = options.headless;
        d.nullRenderer = options.nullRenderer;
        display = zel::Display::Create(d, error);
        if (!display) return false;
        if (display->fellBackToHeadless()) {
            options.headless = true;
            // A replay's own length does not count here: the fallback's does.
            if (framesAsked < 0) options.frames = kFallbackFrames;
            if (options.screenshot.empty())
                options.screenshot =
                    (std::filesystem::temp_directory_path() / "zelvora-screenshot.png").string();
            std::printf(
                "zelvora: no display available (%s); running headless for %d frames, "
                "screenshot: %s\n",
                display->fallbackReason().c_str(), options.frames, options.screenshot.c_str());
            std::fflush(stdout);
        }
        return true;
    }

    // A replay brings its scene, seed and length unless the flags say otherwise.
    bool LoadReplay(std::string& error) {
        if (options.replay.empty()) return true;
        if (!replay.Load(options.replay, error)) return false;
        if (!options.scene.empty() && !replay.scene.empty() && options.scene != replay.scene) {
            error = "replay file '" + options.replay + "' was recorded in the " + replay.scene +
                    " scene, not in " + options.scene;
            return false;
        }
        if (options.scene.empty()) options.scene = replay.scene;
        if (!options.hasSeed && replay.hasSeed) {
            options.hasSeed = true;
            options.seed = replay.seed;
        }
        if (options.frames < 0) options.frames = static_cast<int>(replay.frames);
        replaying = true;
        return true;
    }

    // The bot lives in the scene, so a scene reload (the progress reset) takes it along;
    // it is put back into every new game scene.
    void KeepBot() {
        if (!options.autoplay || bot != nullptr) return;
        zel::Scene& scene = world->scene();
        if (!scene.Find("M_Level")) return;
        bot = scene.CreateGameObject("AutoPlayer")->AddComponent<zel::AutoPlayer>();
    }
    zel::Ref<zel::AutoPlayer> bot;

    // Everything up to the scene's build that needs no display; the scene itself is read on
    // another thread while the display starts.
    bool Prepare(std::string& error) {
        if (!LoadReplay(error)) return false;
        zel::WorldOptions wo;
        wo.dataDir = options.dataDir;
        wo.headless = options.headless;
        if (options.dataDir.empty() && (options.autoplay || replaying || !options.record.empty())) {
            // A replay brings its own preferences; the others start from the player's.
            const std::filesystem::path from =
                replaying ? std::filesystem::path() : zel::Application::ResolveDataFolder({});
            if (!privateData.Create(from, error)) return false;
            wo.dataDir = privateData.path();
        }
        world = std::make_unique<zel::World>(wo);
        world->Module<zel::Input>();  // pumps the window's events (close, resize) every frame
        zel::PrefsStore& prefs = world->Module<zel::Prefs>().store();
        if (replaying && (!prefs.ReplaceAll(replay.prefs) || prefs.values() != replay.prefs)) {
            error = "replay file '" + options.replay +
                    "': its stored preferences could not be set up (see above)";
            return false;
        }
        zel::Gizmos::SetEnabled(options.gizmos);
        if (!zel::SceneManager::LoadProjectSettings(*world, error)) return false;
        std::string scene = options.scene.empty() ? kDefaultScene : options.scene;
        if (!options.record.empty()) {
            // A recording is only worth keeping if it can be replayed: it always has a seed.
            if (!options.hasSeed) {
                options.hasSeed = true;
                options.seed = std::random_device{}();
            }
            recording.scene = scene;
            recording.hasSeed = true;
            recording.seed = options.seed;
            recording.prefs = prefs.values();
            recording.Attach(*world);
            recordingInput = true;
        }
        if (replaying) world->Module<zel::Input>().SetDevicesEnabled(false);
        if (options.hasSeed) zel::Random::Seed(options.seed);
        sceneIndex = world->settings().SceneIndex(scene);
        if (sceneIndex < 0) {
            error = "scene '" + scene + "' is not in the project's scene list";
            return false;
        }
        world->Module<zel::SceneManager>().PrepareInBackground(sceneIndex);
        return true;
    }

    bool Start(std::string& error) {
        auto& scenes = world->Module<zel::SceneManager>();
        scenes.AwaitPrepared();
        if (display->fellBackToHeadless()) world->SetHeadless(true);  // made before it was known
        display->Attach(*world);
        if (!scenes.LoadSceneNow(sceneIndex, error)) return false;
        KeepBot();
        return true;
    }
    int sceneIndex = -1;

    // One frame: its time (fixed, real or recorded), the replayed input due in it, and the
    // note of its time in a recording.
    void RunFrame(float seconds) {
        const long next = world->time.frameCount + 1;
        if (replaying) {
            seconds = replay.FrameSeconds(next);
            replay.Feed(world->Module<zel::Input>(), next, replayCursor);
        }
        if (recordingInput) recording.NoteFrame(next, seconds);
        world->Frame(seconds);
        KeepBot();
    }

    // Whether the run goes on after `frame` frames.
    bool More(long frame) const {
        return !world->quitRequested && !gInterrupted &&
               !(options.frames >= 0 && frame >= options.frames);
    }

    // One frame of the loop; the last one asked for is the screenshot.
    void Step(long frame, float seconds) {
        if (!options.screenshot.empty() && frame == options.frames - 1)
            world->Module<zel::RenderModule>().RequestScreenshot(options.screenshot);
        RunFrame(seconds);
    }

    // Headless runs step a fixed 1/60 s as fast as they can; windowed runs keep real time at
    // the application's target frame rate, driven by the host (a blocking loop on the desktop,
    // the page's animation frames in a browser, where this never returns). `done` runs after
    // the last frame either way.
    void Loop(const std::function<void()>& done) {
        long frame = 0;
        if (options.headless) {
            for (; More(frame); ++frame) Step(frame, kFrameTime);
            done();
            return;
        }
        if (!More(frame)) {
            done();
            return;
        }
        auto& application = world->Module<zel::Application>();
        // A replay in a window keeps its recorded pace.
        auto interval = [this, &application]() -> double {
            return replaying ? replay.FrameSeconds(world->time.frameCount + 1)
                             : application.targetFrameInterval();
        };
        zel::host::RunFrames(
            interval,
            [this, frame](float seconds) mutable {
                Step(frame++, seconds);
                return More(frame);
            },
            done);
    }

    // The frame shown when the run ends is the screenshot: a run stopped by closing the window
    // (or with --frames 0) draws one more frame for it.
    bool Screenshot() {
        if (options.screenshot.empty()) return true;
        auto& render = world->Module<zel::RenderModule>();
        if (!render.lastScreenshotWritten() && render.lastScreenshotError().empty()) {
            render.RequestScreenshot(options.screenshot);
            world->Frame(kFrameTime);
        }
        if (!render.lastScreenshotWritten()) {
            std::fprintf(stderr, "zelvora: screenshot '%s' not written: %s\n",
                         options.screenshot.c_str(), render.lastScreenshotError().c_str());
            return false;
        }
        return true;
    }

    int Run() {
        std::string error, prepareError;
        const bool prepared = Prepare(prepareError);
        if (!OpenDisplay(error)) {
            std::fprintf(stderr, "zelvora: %s\n", error.c_str());
            return kNoDisplay;
        }
        if (!prepared) {
            std::fprintf(stderr, "zelvora: %s\n", prepareError.c_str());
            return kBadContent;
        }
        if (!Start(error)) {
            std::fprintf(stderr, "zelvora: %s\n", error.c_str());
            return kBadContent;
        }
        if (options.headless && options.frames < 0) {
            std::fprintf(stderr,
                         "zelvora: running headless with no --frames: it runs until stopped "
                         "with Ctrl+C\n");
        }
        Loop([this] { exitCode = Finish(); });
        return exitCode;
    }

    // After the last frame: the screenshot, the recording and the state hash.
    int Finish() {
        std::string error;
        int code = Screenshot() ? kOk : kBadContent;
        if (recordingInput && !recording.Save(options.record, error)) {
            std::fprintf(stderr, "zelvora: %s\n", error.c_str());
            code = kBadContent;
        }
        if (options.stateHash)
            std::printf("state hash: %016" PRIx64 "\n", zel::GameStateHash(*world));
        std::fflush(stdout);
        return code;
    }
    int exitCode = kOk;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for every thread: what the start-up scene reader frees is reused by the main
    // thread instead of staying resident in a heap of its own. The driver's threads allocate
    // little.
    mallopt(M_ARENA_MAX, 1);
#endif
    zel::RegisterAllTypes();
    zel::Options options;
    std::string error;
    if (!zel::CommandLine::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "zelvora: %s\n(zelvora --help lists the flags)\n", error.c_str());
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
    if (options.nullRenderer && !options.screenshot.empty()) {
        std::fprintf(stderr,
                     "zelvora: --screenshot needs pixels; it cannot be combined with "
                     "--null-renderer\n");
        return kBadFlags;
    }
    if (options.autoplay && !options.replay.empty()) {
        std::fprintf(stderr,
                     "zelvora: --autoplay cannot be combined with --replay: the replay "
                     "already holds every input of its run\n");
        return kBadFlags;
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    App app(std::move(options));
    return app.Run();
}
