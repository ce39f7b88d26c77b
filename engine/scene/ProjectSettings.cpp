// Defaults match a fresh project: "Default" and "Void" layers that all meet each other.
#include "engine/scene/ProjectSettings.h"

namespace zel {

ProjectSettings::ProjectSettings() {
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    layers[8] = "Void";
    collides.fill(0xffffffffu);
}

int ProjectSettings::LayerIndex(const std::string& name) const {
    for (int i = 0; i < kMaxLayers; ++i)
        if (!name.empty() && layers[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
    return (collides[static_cast<size_t>(a)] >> b) & 1u;
}

void ProjectSettings::SetLayersCollide(int a, int b, bool on) {
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return;
    auto set = [on](uint32_t& row, int bit) {
        if (on)
            row |= 1u << bit;
        else
            row &= ~(1u << bit);
    };
    set(collides[static_cast<size_t>(a)], b);
    set(collides[static_cast<size_t>(b)], a);
}

uint32_t ProjectSettings::LayerMask(std::initializer_list<const char*> names) const {
    uint32_t m = 0;
    for (const char* n : names) {
        int i = LayerIndex(n);
        if (i >= 0) m |= 1u << i;
    }
    return m;
}

int ProjectSettings::SceneIndex(const std::string& name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace zel
