// Landing sparkles, stronger with the combo.
#include "game/LandingBurst.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "game/Level.h"
#include "player/Player.h"

namespace zel {

int LandingBurst::BurstCount(int combo) const {
    return std::min(maxCount, baseCount + countPerCombo * std::max(0, combo));
}

float LandingBurst::SpeedScale(int combo) const {
    return std::min(maxSpeedScale, 1.0f + speedPerCombo * static_cast<float>(std::max(0, combo)));
}

void LandingBurst::Update() {
    Player* p = Level::CurrentPlayer();
    if (p != player_.get()) {
        player_ = p;
        wasJumping_ = p && p->isJumping;
    }
    if (!p) return;
    // A landing starts the jump; the combo is already counted for it.
    if (p->isJumping && !wasJumping_ && !p->isRagdoll && p->rb) {
        if (auto* ps = gameObject().GetComponent<ParticleSystem>()) {
            transform().SetPosition(p->rb->transform().position());
            ps->Emit(BurstCount(p->jumpComboCount), SpeedScale(p->jumpComboCount));
        }
    }
    wasJumping_ = p->isJumping;
}

ZEL_COMPONENT(LandingBurst) {
    r.Field("baseCount", &LandingBurst::baseCount);
    r.Field("countPerCombo", &LandingBurst::countPerCombo);
    r.Field("maxCount", &LandingBurst::maxCount);
    r.Field("speedPerCombo", &LandingBurst::speedPerCombo);
    r.Field("maxSpeedScale", &LandingBurst::maxSpeedScale);
}

}  // namespace zel
