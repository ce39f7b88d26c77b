// The animation phase: walk the enabled animators; the list is never reshaped during the walk.
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace zel {

void AnimationSystem::Add(Animator& a) {
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end())
        animators_.push_back(&a);
}

void AnimationSystem::Remove(Animator& a) {
    auto it = std::find(animators_.begin(), animators_.end(), &a);
    if (it == animators_.end()) return;
    if (walking_) {
        // An event switched an animator off: leave a hole, close it after the walk.
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimationSystem::animatorCount() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::Animate(float dt) {
    walking_ = true;
    // Animators enabled by an event during the walk start next frame.
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i];
        if (a && !a->IsDestroyPending()) a->Advance(dt);
    }
    walking_ = false;
    if (holes_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr),
                         animators_.end());
        holes_ = false;
    }
}

void AnimationSystem::SceneUnloaded() {
    animators_.clear();
}

}  // namespace zel
