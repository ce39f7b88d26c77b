/*
 * Gathers the registration functions of the separate modules behind one call, engine first.
 */
#include "app/RegisterAllTypes.h"

#include "bot/RegisterTypes.h"
#include "camera/RegisterTypes.h"
#include "engine/RegisterTypes.h"
#include "game/RegisterTypes.h"
#include "player/RegisterTypes.h"
#include "tower/RegisterTypes.h"
#include "trail/RegisterTypes.h"
#include "water/RegisterTypes.h"

namespace zel {

// A new module needs its header included above and its call added here.
void RegisterAllTypes() {
    RegisterEngineTypes();
    RegisterGameTypes();
    RegisterPlayerTypes();
    RegisterTowerTypes();
    RegisterCameraTypes();
    RegisterWaterTypes();
    RegisterTrailTypes();
    RegisterBotTypes();
}

}  // namespace zel
