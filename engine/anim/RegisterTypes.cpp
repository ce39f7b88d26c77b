/*
 * Registers the Animator component by name, so the type registry knows it.
 */
#include "engine/anim/RegisterTypes.h"

#include "engine/anim/Animator.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void RegisterAnimTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<Animator>("Animator");
}

}  // namespace zel
