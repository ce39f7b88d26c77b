// LandingBurst: a puff of sparkles on the trampoline at every landing, from the particle system
// on its own object; the higher the combo, the more of them and the faster they fly.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class ParticleSystem;
class Player;

class LandingBurst : public Component {
public:
    static void Describe(TypeBuilder<LandingBurst>& r);
    int baseCount = 10;
    int countPerCombo = 3;
    int maxCount = 48;
    float speedPerCombo = 0.08f;  // added to the speed scale per combo step
    float maxSpeedScale = 2.2f;

    int BurstCount(int combo) const;
    float SpeedScale(int combo) const;

    void Update() override;

private:
    Ref<Player> player_;
    bool wasJumping_ = false;
};

}  // namespace zel
