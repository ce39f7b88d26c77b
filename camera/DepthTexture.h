// DepthTexture, on a camera: switches on that camera's depth texture for the effects that
// sample it.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class Camera;

class DepthTexture : public Component {
public:
    static void Describe(TypeBuilder<DepthTexture>& r);
    Ref<Camera> cam;

    void Start() override;
};

}  // namespace zel
