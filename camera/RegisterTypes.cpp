/*
 * Gives each camera component a registry name spelled like its class, all in the one registry that
 * TypeRegistry::Get returns. A new camera component needs its own line here.
 */
#include "camera/RegisterTypes.h"

#include "camera/CameraFollow.h"
#include "camera/CameraParent.h"
#include "camera/CameraShake.h"
#include "camera/CameraTarget.h"
#include "camera/DepthTexture.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void RegisterCameraTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<CameraFollow>("CameraFollow");
    r.Add<CameraParent>("CameraParent");
    r.Add<CameraShake>("CameraShake");
    r.Add<CameraTarget>("CameraTarget");
    r.Add<DepthTexture>("DepthTexture");
}

}  // namespace zel
