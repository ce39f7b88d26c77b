// The trail demo's driver.
#include "trail/TestFollowEnTrail.h"

#include <cmath>

#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Primitives.h"
#include "engine/run/World.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
// At t = 0 this gives (0, 3, 0); a full lap takes 2π, about 6.28 seconds.
Vec3 TestFollowEnTrail::LeaderPosition(float t) {
    return {10.0f * std::sin(t), 3.0f * std::cos(t), 0.0f};
}

void TestFollowEnTrail::Start() {
    Scene& scene = gameObject().scene();
    GameObject* sphere = CreatePrimitive(scene, PrimitiveType::Sphere);
    leader = sphere;
    fet = FollowEnTrail::Create(*sphere);
    // The cubes trail by 1, 2 and 3 seconds, the capsules by 5, 10 and 15 units of path. Each
    // waits where the sphere was created until the recorded path covers its lag.
    for (int i = 1; i <= 3; ++i) {
        GameObject* cube = CreatePrimitive(scene, PrimitiveType::Cube);
        fet->AddTimeClient(cube, static_cast<float>(i));
        GameObject* capsule = CreatePrimitive(scene, PrimitiveType::Capsule);
        capsule->transform().SetLocalScale(Vec3(1.0f, 0.6f, 1.0f));
        fet->AddDistanceClient(capsule, static_cast<float>(i) * 5.0f);
    }
}

// Moving the leader here lets the trail's LateUpdate sample this frame's position.
void TestFollowEnTrail::Update() {
    if (GameObject* l = leader.get()) l->transform().SetPosition(LeaderPosition(world().time.time));
}

ZEL_COMPONENT(TestFollowEnTrail) {}

}  // namespace zel
