// SpringColliderCollision: on the spring's object. A limp (ragdoll) player has no landing
// animation to take off from, so its touch on the loaded spring starts the take-off instead;
// further touches are ignored for half a second. A limp body that came to rest beside the spring
// (on the ring, the arm) never touches it: its landing takes off at a deadline all the same.
#pragma once

#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

namespace zel {

class TowerRider;

class SpringColliderCollision : public Component {
public:
    static void Describe(TypeBuilder<SpringColliderCollision>& r);
    static constexpr float kTakeOffLock = 0.5f;
    // From the start of a limp landing to its take-off when no touch came first.
    static constexpr float kTakeOffDeadline = 0.5f;

    bool isActive = true;

    void ToggleIsActive() { isActive = !isActive; }
    void OnCollisionEnter(Collision& collision) override;
    // The spring has just been loaded under a limp player: the take-off starts at its touch,
    // or kTakeOffDeadline from now without one.
    void AwaitRagdollTakeOff();

private:
    void StartTakeOff(TowerRider& p);
    Routine TakeOffDeadline(int landing);

    int landing_ = 0;        // limp landings awaited here; a deadline acts only on its own
    bool awaiting_ = false;  // the awaited landing has not taken off yet
};

}  // namespace zel
