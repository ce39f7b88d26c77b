// Scene changes by build index, checked when asked for and built at the end of the frame.
#include "engine/platform/SceneManager.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/run/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

// The result of one scene check made ahead of time. The thread writes ok, desc and error, so they
// may be read only after it is joined.
struct SceneManager::Background {
    int index = -1;
    bool ok = false;
    SceneDesc desc;
    std::string error;
    std::thread thread;
};

// The loader given to the world captures this, which is why the destructor has to take it back.
SceneManager::SceneManager(World& world) : WorldModule(world) {
    world.SetSceneLoader(
        [this](World& w, int index, std::string& error) { return Load(w, index, error); });
}

SceneManager::~SceneManager() {
    // Joined first because the thread uses this object, and destroying a std::thread that is still
    // joinable ends the program.
    AwaitPrepared();
    world().SetSceneLoader(nullptr);
}

void SceneManager::PrepareInBackground(int buildIndex) {
    // An earlier check still writes into its Background, so it must end before that object is
    // replaced; its result is dropped if nobody took it.
    AwaitPrepared();
    background_ = std::make_unique<Background>();
    Background& b = *background_;
    b.index = buildIndex;
#ifdef __EMSCRIPTEN__
    // Here the check runs inside the call and no thread is started, so AwaitPrepared returns at
    // once.
    b.ok = Check(buildIndex, b.desc, b.error);
#else
    b.thread = std::thread([this, &b] { b.ok = Check(b.index, b.desc, b.error); });
#endif
}

void SceneManager::AwaitPrepared() {
    // After a join the thread is no longer joinable, so waiting again does nothing while the
    // result stays in background_.
    if (!background_ || !background_->thread.joinable()) return;
    background_->thread.join();
}

bool SceneManager::CheckOrTakePrepared(int buildIndex, SceneDesc& desc, std::string& error) {
    AwaitPrepared();
    // Taken out whether it fits or not, so a result serves one request at most: with scene 2
    // prepared and scene 1 asked for, 2 is dropped and 1 is checked afresh.
    std::unique_ptr<Background> b = std::move(background_);
    if (!b || b->index != buildIndex) return Check(buildIndex, desc, error);
    if (!b->ok) {
        error = std::move(b->error);
        return false;
    }
    desc = std::move(b->desc);
    return true;
}

SceneManager& SceneManager::Get() {
    return World::Current().Module<SceneManager>();
}

// Gives an empty path for an index outside the list, which Check reports as an error: with three
// scenes, 0 to 2 are valid and -1 or 3 are not.
std::string SceneManager::ScenePath(int buildIndex) const {
    const auto& scenes = world().settings().scenes;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return {};
    return "scenes/" + scenes[static_cast<size_t>(buildIndex)] + ".json";
}

int SceneManager::sceneCount() const {
    return static_cast<int>(world().settings().scenes.size());
}

int SceneManager::activeSceneIndex() const {
    return world().activeSceneIndex();
}

std::string SceneManager::activeSceneName() const {
    int i = activeSceneIndex();
    return i < 0 || i >= sceneCount() ? std::string()
                                      : world().settings().scenes[static_cast<size_t>(i)];
}

bool SceneManager::Check(int buildIndex, SceneDesc& desc, std::string& error) {
    std::string path = ScenePath(buildIndex);
    if (path.empty()) {
        error = "no scene with build index " + std::to_string(buildIndex) + " (the project lists " +
                std::to_string(sceneCount()) + ")";
        return false;
    }
    if (!SceneLoader::ParseFile(world(), path, false, desc, error)) return false;
    return RunSceneChecks(desc, error);
}

// Runs each component type's check once, on the whole scene, however many objects carry that type.
// The first failure ends the search, and the error names the first component found of that type.
bool SceneManager::RunSceneChecks(const SceneDesc& desc, std::string& error) {
    std::vector<const TypeInfo*> seen;
    for (const ObjectDesc& o : desc.objects)
        for (const ComponentDesc& c : o.components) {
            if (!c.type || !c.type->sceneCheck) continue;
            if (std::find(seen.begin(), seen.end(), c.type) != seen.end()) continue;
            seen.push_back(c.type);
            std::string why;
            if (!c.type->sceneCheck(desc, why)) {
                error = desc.file + ": " + c.path + " (" + c.type->name + "): " + why;
                return false;
            }
        }
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    SceneDesc desc;
    std::string error;
    if (!CheckOrTakePrepared(buildIndex, desc, error)) {
        Log::Error("cannot load scene: " + error);
        return false;
    }
    // Replaces a description still waiting from an earlier request. Load uses it only when the
    // world asks for this same index.
    prepared_.emplace(buildIndex, std::move(desc));
    world().RequestSceneLoad(buildIndex);
    return true;
}

bool SceneManager::LoadScene(const std::string& name) {
    int index = world().settings().SceneIndex(name);
    if (index < 0) {
        Log::Error("cannot load scene: no scene named '" + name + "' in the project");
        return false;
    }
    return LoadScene(index);
}

bool SceneManager::LoadSceneNow(int buildIndex, std::string& error) {
    SceneDesc desc;
    // Check first, so a bad scene leaves the current one in place.
    if (!CheckOrTakePrepared(buildIndex, desc, error)) return false;
    prepared_.emplace(buildIndex, std::move(desc));
    return world().LoadSceneNow(buildIndex, error);
}

bool SceneManager::Load(World& w, int buildIndex, std::string& error) {
    SceneDesc desc;
    // LoadScene and LoadSceneNow leave their checked description here, so the file is not parsed a
    // second time.
    if (prepared_ && prepared_->first == buildIndex) {
        desc = std::move(prepared_->second);
        prepared_.reset();
    } else {
        // A description waiting for another index is dropped, and the scene asked for is checked
        // now.
        prepared_.reset();
        if (!CheckOrTakePrepared(buildIndex, desc, error)) return false;
    }
    // Components store their defaults as they are made: one write for the whole scene.
    Prefs* prefs = w.FindModule<Prefs>();
    // Lives until Build has returned, so changes made before a failed build are written too.
    // Without a Prefs module the batch holds nothing.
    PrefsStore::Batch batch(prefs ? &prefs->store() : nullptr);
    return SceneLoader::Build(w, desc, BuildOptions{}, nullptr, error);
}

bool SceneManager::LoadProjectSettings(World& world, std::string& error) {
    ProjectSettings s;
    // Read into a local first, so a file that fails to load leaves the world's settings as they
    // were.
    if (!ProjectSettings::LoadFile(world.ContentPath("project.json"), s, error)) return false;
    world.settings() = std::move(s);
    // The world's clock keeps its own copy of the step; it is read back from the world because s
    // has been moved from.
    world.time.fixedDeltaTime = world.settings().fixedDeltaTime;
    return true;
}

}  // namespace zel
