// Project-wide settings from content/project.json.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zel {

struct ProjectSettings {
    static constexpr int kMaxLayers = 32;
    std::array<std::string, kMaxLayers> layers{};  // empty name = unused slot
    std::vector<std::string> tags{"Untagged", "Player"};
    // collides[a] has bit b set when layer a meets layer b; symmetric.
    std::array<uint32_t, kMaxLayers> collides{};
    float fixedDeltaTime = 0.02f;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<std::string> scenes;  // build order; index = build index
    std::string storeHost;
    std::string supportEmail;
    std::string applicationIdentifier;

    ProjectSettings();
    // Index of a named layer, or -1.
    int LayerIndex(const std::string& name) const;
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool on);
    // Bit mask of the named layers; unknown names are ignored.
    uint32_t LayerMask(std::initializer_list<const char*> names) const;
    int SceneIndex(const std::string& name) const;

    // Reads project.json. Keys left out keep their defaults; on an error `out` is unchanged and
    // the message names the file, the key and what was expected.
    static bool Parse(const std::string& text, const std::string& file, ProjectSettings& out,
                      std::string& error);
    static bool LoadFile(const std::filesystem::path& file, ProjectSettings& out,
                         std::string& error);
};

}  // namespace zel
