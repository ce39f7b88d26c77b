// JumpCollider: a trampoline's landing zone. A descending character that reaches it starts a
// landing and loads the trampoline's spring.
#pragma once

#include "tower/TowerTrigger.h"

namespace zel {

class Trampoline;
class TrampolineMesh;

class JumpCollider : public TowerTrigger {
public:
    static void Describe(TypeBuilder<JumpCollider>& r);
    Ref<Trampoline> trampoline;
    Ref<TrampolineMesh> trampolineMesh;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace zel
