// TestFollowEnTrail: the trail demo's driver. It builds a sphere leader with cube followers by
// time and capsule followers by distance, and swings the leader round an ellipse.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "trail/FollowEnTrail.h"

namespace zel {

class TestFollowEnTrail : public Component {
public:
    static void Describe(TypeBuilder<TestFollowEnTrail>& r);
    Ref<FollowEnTrail> fet;
    Ref<GameObject> leader;

    // Where the leader stands at game time t: (10 sin t, 3 cos t, 0).
    static Vec3 LeaderPosition(float t);

    void Start() override;
    void Update() override;
};

}  // namespace zel
