/*
 * Puts AutoPlayer into the shared type registry under its class name.
 */
#include "bot/RegisterTypes.h"

#include "bot/AutoPlayer.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void RegisterBotTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<AutoPlayer>("AutoPlayer");
}

}  // namespace zel
