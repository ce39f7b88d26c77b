/*
 * Hands registration on to the anim, audio, render, physics and UI modules in turn; a new engine
 * module needs a call here.
 */
#include "engine/RegisterTypes.h"

#include "engine/anim/RegisterTypes.h"
#include "engine/audio/RegisterTypes.h"
#include "engine/physics/RegisterTypes.h"
#include "engine/render/RegisterTypes.h"
#include "engine/ui/RegisterTypes.h"

namespace zel {

void RegisterEngineTypes() {
    RegisterAnimTypes();
    RegisterAudioTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
}

}  // namespace zel
