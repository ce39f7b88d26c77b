// The frame loop. This is the one place that decides the order of work in a frame.
#include "engine/run/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace zel {
namespace {
World* gCurrent = nullptr;
}

World::World(WorldOptions options)
    : options_(std::move(options)), assets_(*this), scene_(std::make_unique<Scene>(*this)) {
    if (options_.contentRoot.empty()) options_.contentRoot = DefaultContentRoot();
    time.fixedDeltaTime = settings_.fixedDeltaTime;
    previous_ = gCurrent;
    gCurrent = this;
}

World::~World() {
    World* outer = gCurrent;
    gCurrent = this;  // components' OnDestroy may ask for the world
    scene_->Clear();
    scheduler_.Clear();
    // Modules go in reverse order of creation: later ones may use earlier ones.
    slots_.clear();
    while (!modules_.empty()) modules_.pop_back();
    moduleIndex_.clear();
    scene_.reset();
    gCurrent = outer == this ? previous_ : outer;
}

void World::AddToSlots(WorldModule* m) {
    auto at = std::upper_bound(slots_.begin(), slots_.end(), m->order(),
                               [](int order, const WorldModule* o) { return order < o->order(); });
    slots_.insert(at, m);
}

std::filesystem::path World::DefaultContentRoot() {
    const char* env = std::getenv("ZELVORA_CONTENT");
    if (env && *env) return env;
    return ProgramContentRoot();
}

std::filesystem::path World::ProgramContentRoot() {
    std::error_code ec;
#ifdef ZEL_PROGRAM_DIR
    const std::filesystem::path dir = ZEL_PROGRAM_DIR;
#else
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = ec ? std::filesystem::current_path(ec) : exe.parent_path();
#endif
    // Beside the program (a build folder, an unpacked bundle), else where an install puts it.
    std::filesystem::path beside = dir / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    std::filesystem::path installed = dir.parent_path() / "share" / "zelvora" / "content";
    if (std::filesystem::is_directory(installed, ec)) return installed;
    return beside;
}

World& World::Current() { return *gCurrent; }
World* World::CurrentOrNull() { return gCurrent; }

std::filesystem::path World::ContentPath(const std::string& relative) const {
    return options_.contentRoot / relative;
}

void World::AdvanceTime(float frameTime) {
    // A frame time that is not a number (a broken clock, a hostile replay) counts as none; one
    // too long, infinite included, is clamped like a stall.
    if (std::isnan(frameTime)) frameTime = 0;
    float unscaled = std::clamp(frameTime, 0.0f, time.maximumDeltaTime);
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * time.timeScale;
    time.unscaledTime += unscaled;
    time.timeExact += static_cast<double>(time.deltaTime);
    time.time = static_cast<float>(time.timeExact);
    accumulator_ += static_cast<double>(time.deltaTime);
    ++time.frameCount;
}

void World::RunPhysicsSteps() {
    const double step = time.fixedDeltaTime;
    if (step <= 0) return;
    float frameDelta = time.deltaTime;
    float frameTime = time.time;
    // A step is due when the accumulated time holds it, within rounding of summed frame times.
    while (accumulator_ + 1e-7 >= step) {
        accumulator_ -= step;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        time.time = time.fixedTime;
        ForModules([](WorldModule& m) { m.BeforeFixedStep(); });
        scene_->RunFixedUpdate();
        ForModules([&](WorldModule& m) { m.FixedStepTweens(time.fixedDeltaTime); });
        ForModules([&](WorldModule& m) { m.PhysicsStep(time.fixedDeltaTime); });
        ForModules([](WorldModule& m) { m.PhysicsEvents(); });
        time.inFixedStep = false;
    }
    if (accumulator_ < 0) accumulator_ = 0;
    time.deltaTime = frameDelta;
    time.time = frameTime;
    ForModules([](WorldModule& m) { m.AfterFixedSteps(); });
}

void World::Frame(float frameTime) {
    World* outer = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    AdvanceTime(frameTime);                           // 1. time
    scene_->RunStartPass();                           // 2. Start
    RunPhysicsSteps();                                // 3. fixed steps
    ForModules([](WorldModule& m) { m.Input(); });    // 4. input
    scene_->RunStartPass();                           // 5. Start, late joiners
    scene_->RunUpdate();                              // 6. Update
    scheduler_.Run(time.timeExact, time.frameCount);  // 7. routines, delayed calls
    ForModules([&](WorldModule& m) { m.FrameTweens(time.deltaTime); });  // 8. tweens
    ForModules([&](WorldModule& m) { m.Animate(time.deltaTime); });      // 9. animation
    scene_->RunLateUpdate();                                             // 10. LateUpdate
    ForModules([](WorldModule& m) { m.Render(); });                      // 11. cameras,
    ForModules([](WorldModule& m) { m.RenderOverlay(); });               //     then the interface
    scene_->FlushDestroyed();                                            // 12. end of frame
    ForModules([](WorldModule& m) { m.EndOfFrame(); });
    inFrame_ = false;
    if (requestedScene_ >= 0) {
        int index = requestedScene_;
        requestedScene_ = -1;
        std::string error;
        if (!LoadSceneNow(index, error)) Log::Error(error);
    }
    gCurrent = outer ? outer : this;
}

void World::Step(float frameTime, int frames) {
    for (int i = 0; i < frames && !quitRequested; ++i) Frame(frameTime);
}

bool World::LoadSceneNow(int buildIndex, std::string& error) {
    if (!sceneLoader_) {
        error = "no scene loader is installed";
        lastSceneError_ = error;
        return false;
    }
    if (inFrame_ || loadingScene_) {
        requestedScene_ = buildIndex;
        return true;
    }
    loadingScene_ = true;
    scene_->Clear();
    scheduler_.Clear();
    ForModules([](WorldModule& m) { m.SceneUnloaded(); });
    bool ok = sceneLoader_(*this, buildIndex, error);
    loadingScene_ = false;
    if (ok)
        activeScene_ = buildIndex;
    else
        lastSceneError_ = error;
    return ok;
}

}  // namespace zel
