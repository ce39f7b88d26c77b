// TowerRider: the character on the tower as the tower's parts see it: whether it runs, jumps,
// is stunned or hangs limp, the trampoline it landed on last, the body that carries it, and the
// two calls the tower makes on it. The player is one; the tower knows nothing more of it.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class Rigidbody;
class Trampoline;

class TowerRider : public Component {
public:
    virtual bool IsMoving() const = 0;   // the level is running for this character
    virtual bool IsJumping() const = 0;  // from a landing to the end of its jump
    virtual bool IsFalling() const = 0;  // stunned
    virtual bool IsRagdoll() const = 0;  // limp: the ragdoll body carries it
    virtual Trampoline* CurrentTrampoline() const = 0;
    virtual Rigidbody* Body() const = 0;  // the body that carries the character now

    // The trampolines visited in a row since the last reset.
    virtual void UpdateJumpComboCount(int _comboCount) = 0;
    // Takes off from the trampoline it landed on.
    virtual void StartJumpIE() = 0;
};

}  // namespace zel
