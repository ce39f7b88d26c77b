/*
 * Binds each component class to a string equal to its class name, all on the one registry that
 * TypeRegistry::Get() returns. A class added to this list needs its header included above, since
 * Add takes the class as a template argument.
 */
#include "player/RegisterTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "player/BodyPartProperties.h"
#include "player/CharAnimated.h"
#include "player/FailCollider.h"
#include "player/FollowBodyPart.h"
#include "player/JumpCollider.h"
#include "player/Player.h"
#include "player/StunCollider.h"
#include "player/WinCollider.h"

namespace zel {

void RegisterPlayerTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<BodyPartProperties>("BodyPartProperties");
    r.Add<CharAnimated>("CharAnimated");
    r.Add<FailCollider>("FailCollider");
    r.Add<FollowBodyPart>("FollowBodyPart");
    r.Add<JumpCollider>("JumpCollider");
    r.Add<Player>("Player");
    r.Add<StunCollider>("StunCollider");
    r.Add<WinCollider>("WinCollider");
}

}  // namespace zel
