// Test fixture: a world without a window, stepped with chosen frame times, with its own
// temporary data folder.
#pragma once

#include <filesystem>
#include <string>

#include "engine/run/World.h"

namespace zel::test {

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class HeadlessApp {
public:
    HeadlessApp();
    explicit HeadlessApp(WorldOptions options);

    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    GameObject* Create(const std::string& name, Transform* parent = nullptr) {
        return scene().CreateGameObject(name, parent);
    }
    void Step(float frameTime = 1.0f / 60.0f, int frames = 1) { world_->Step(frameTime, frames); }
    // Steps until `seconds` of game time have passed.
    void RunFor(float seconds, float frameTime = 1.0f / 60.0f);

private:
    TempDir data_;
    std::unique_ptr<World> world_;
};

}  // namespace zel::test
