/*
 * Enters the path follower and its demo driver in the shared type registry, each under its class
 * name.
 */
#include "trail/RegisterTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "trail/FollowEnTrail.h"
#include "trail/TestFollowEnTrail.h"

namespace zel {

void RegisterTrailTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<FollowEnTrail>("FollowEnTrail");
    r.Add<TestFollowEnTrail>("TestFollowEnTrail");
}

}  // namespace zel
