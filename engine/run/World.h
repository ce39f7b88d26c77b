// World: one running game — its scene, time, scheduler, assets, settings and modules — and the
// frame loop that runs them in a fixed order.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/run/Routine.h"
#include "engine/run/WorldModule.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/Scene.h"

namespace zel {

struct Time {
    float deltaTime = 0;  // scaled; the fixed step while physics steps run
    float unscaledDeltaTime = 0;
    float time = 0;        // scaled game time since start; the fixed time in physics
    double timeExact = 0;  // the same in double, for timers that must not drift
    float unscaledTime = 0;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are clamped (a stall, a breakpoint)
    long frameCount = 0;
    bool inFixedStep = false;
};

struct WorldOptions {
    std::filesystem::path contentRoot;  // empty: DefaultContentRoot()
    std::filesystem::path dataDir;      // empty: the per-user data folder
    bool headless = true;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose frame is running (or the one created last).
    static World& Current();
    static World* CurrentOrNull();
    // The world's random generator (Random draws from the current world's).
    std::mt19937& random() { return random_; }
    // $ZELVORA_CONTENT, else ProgramContentRoot().
    static std::filesystem::path DefaultContentRoot();
    // The content shipped with the program: the folder beside it, else the installed one.
    static std::filesystem::path ProgramContentRoot();

    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return scheduler_; }
    AssetCache& assets() { return assets_; }
    ProjectSettings& settings() { return settings_; }
    const WorldOptions& options() const { return options_; }
    // A world made before its display: the display may start without a window after all. Read by
    // modules when they are made, so it is set before the scene is built.
    void SetHeadless(bool headless) { options_.headless = headless; }
    const std::filesystem::path& contentRoot() const { return options_.contentRoot; }
    // Absolute path of a content file given relative to the content folder.
    std::filesystem::path ContentPath(const std::string& relative) const;
    Time time;

    // One frame of `frameTime` real seconds, every phase in order.
    void Frame(float frameTime);
    // Frames of a fixed length, as the headless runner does.
    void Step(float frameTime, int frames = 1);

    // Modules are created on first use and live as long as the world.
    template <class M>
    M& Module() {
        auto it = moduleIndex_.find(typeid(M));
        if (it != moduleIndex_.end()) return *static_cast<M*>(it->second);
        auto m = std::make_unique<M>(*this);
        M* raw = m.get();
        moduleIndex_[typeid(M)] = raw;
        modules_.push_back(std::move(m));
        AddToSlots(raw);
        return *raw;
    }
    template <class M>
    M* FindModule() const {
        auto it = moduleIndex_.find(typeid(M));
        return it == moduleIndex_.end() ? nullptr : static_cast<M*>(it->second);
    }
    // Installs a module built elsewhere (a renderer chosen by flags, a test double).
    template <class M, class Impl = M>
    Impl& SetModule(std::unique_ptr<Impl> m) {
        ZEL_ASSERT(m != nullptr, "a module installed as nothing");
        Impl* raw = m.get();
        auto it = moduleIndex_.find(typeid(M));
        if (it != moduleIndex_.end()) {
            std::erase(slots_, it->second);
            for (auto& p : modules_)
                if (p.get() == it->second) p = std::move(m);
        } else {
            modules_.push_back(std::move(m));
        }
        moduleIndex_[typeid(M)] = raw;
        AddToSlots(raw);
        return *raw;
    }

    // Scene changes happen at the end of the frame. The loader is installed by the scene
    // loading code; it returns false with a message on failure.
    using SceneLoader = std::function<bool(World&, int buildIndex, std::string& error)>;
    void SetSceneLoader(SceneLoader l) { sceneLoader_ = std::move(l); }
    void RequestSceneLoad(int buildIndex) { requestedScene_ = buildIndex; }
    int activeSceneIndex() const { return activeScene_; }
    // Loads at once (start-up); the old scene's objects are destroyed first. Asked for from
    // inside a frame or a load, it waits for that frame's (or the next frame's) end like
    // RequestSceneLoad: whoever asked is still walking the old scene and its routines.
    bool LoadSceneNow(int buildIndex, std::string& error);
    const std::string& lastSceneError() const { return lastSceneError_; }

    bool quitRequested = false;

    // This world's value of the WorldLocal at `key`, copied from `initial` on first use.
    template <class V>
    V& Local(const void* key, const V& initial) {
        std::unique_ptr<LocalBase>& slot = locals_[key];
        if (!slot) slot = std::make_unique<LocalValue<V>>(initial);
        return static_cast<LocalValue<V>*>(slot.get())->value;
    }

private:
    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    template <class V>
    struct LocalValue final : LocalBase {
        explicit LocalValue(const V& v) : value(v) {}
        V value;
    };
    std::mt19937 random_{12345u};
    template <class F>
    void ForModules(F&& f) {
        for (size_t i = 0; i < slots_.size(); ++i) f(*slots_[i]);
    }
    void AddToSlots(WorldModule* m);
    void AdvanceTime(float frameTime);
    void RunPhysicsSteps();

    WorldOptions options_;
    ProjectSettings settings_;
    Scheduler scheduler_;
    AssetCache assets_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<WorldModule>> modules_;  // creation order (torn down in reverse)
    std::vector<WorldModule*> slots_;                    // by WorldModule::order()
    std::unordered_map<std::type_index, WorldModule*> moduleIndex_;
    double accumulator_ = 0;
    SceneLoader sceneLoader_;
    int requestedScene_ = -1;
    int activeScene_ = -1;
    bool inFrame_ = false;
    bool loadingScene_ = false;
    std::string lastSceneError_;
    std::unordered_map<const void*, std::unique_ptr<LocalBase>> locals_;
};

}  // namespace zel
