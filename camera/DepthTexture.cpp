// The camera on the same object renders its depth texture from the first frame on.
#include "camera/DepthTexture.h"

#include "engine/render/Camera.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

void DepthTexture::Start() {
    cam = GetComponent<Camera>();
    if (Camera* c = cam.get()) c->depthTextureMode = DepthTextureMode::Depth;
}

ZEL_COMPONENT(DepthTexture) {}

}  // namespace zel
