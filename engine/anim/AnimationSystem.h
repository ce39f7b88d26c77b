// AnimationSystem: the world module that advances every enabled animator once per frame, in the
// frame's animation phase (after routines and tweens, before LateUpdate), headless or not.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/run/WorldModule.h"

namespace zel {

class Animator;

class AnimationSystem final : public WorldModule {
public:
    explicit AnimationSystem(World& w) : WorldModule(w, module_order::kAnimation) {}

    // Animators join when enabled on an active object and leave when switched off.
    void Add(Animator& a);
    void Remove(Animator& a);
    size_t animatorCount() const;

    void Animate(float dt) override;
    void SceneUnloaded() override;

private:
    std::vector<Animator*> animators_;  // enable order; null where one left during a walk
    bool walking_ = false;
    bool holes_ = false;
};

}  // namespace zel
