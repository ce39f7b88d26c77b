// SceneManager: the scenes of the build (project settings' list, content/scenes/<name>.json),
// loaded by build index at the end of the frame. Static data of components survives a load.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/run/WorldModule.h"
#include "engine/scene/SceneDesc.h"

namespace zel {

class World;

class SceneManager final : public WorldModule {
public:
    // Installs itself as the world's scene loader.
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // The manager of the world whose frame is running.
    static SceneManager& Get();

    // Loads the scene with this build index in place of the current one at the end of the
    // frame. The file is read and checked now: when it is bad (or the index is out of range)
    // the error is logged, false is returned and the current scene stays.
    bool LoadScene(int buildIndex);
    bool LoadScene(const std::string& name);
    // At once (start-up, tools): the old scene is destroyed first.
    bool LoadSceneNow(int buildIndex, std::string& error);

    // Start-up: reads and checks the scene (its files and the assets they name) on another
    // thread while the caller does something else, such as starting the display. Until
    // AwaitPrepared returns, nothing may touch this world. The next load of that index takes the
    // result (its error too) instead of reading the scene again. A build without threads reads
    // it at once.
    void PrepareInBackground(int buildIndex);
    void AwaitPrepared();

    int activeSceneIndex() const;
    std::string activeSceneName() const;
    int sceneCount() const;
    // "scenes/<name>.json" for a build index; empty when out of range.
    std::string ScenePath(int buildIndex) const;

    // The scene checks of the component types in `desc` (TypeBuilder::SceneCheck).
    static bool RunSceneChecks(const SceneDesc& desc, std::string& error);

    // Reads project.json from the content folder into the world's settings (and fixed step).
    static bool LoadProjectSettings(World& world, std::string& error);

private:
    bool Load(World& world, int buildIndex, std::string& error);
    bool Check(int buildIndex, SceneDesc& desc, std::string& error);
    // Check, or the background result for this index when there is one.
    bool CheckOrTakePrepared(int buildIndex, SceneDesc& desc, std::string& error);

    struct Background;
    std::unique_ptr<Background> background_;

    // A scene checked when its load was requested, built at the end of the frame.
    std::optional<std::pair<int, SceneDesc>> prepared_;
};

}  // namespace zel
