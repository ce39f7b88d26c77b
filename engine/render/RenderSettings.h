// Scene-wide lighting and fog: ambient colour and linear distance fog. Put one on any object of
// a scene; the first enabled one applies, otherwise the defaults do.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

// The values, with their defaults (what a scene without the component gets).
struct RenderEnvironment {
    Color ambientLight{0.25f, 0.25f, 0.28f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
};

class RenderSettings : public Component, public RenderEnvironment {
public:
    static void Describe(TypeBuilder<RenderSettings>& r);
    void OnEnable() override;
    void OnDisable() override;
    ~RenderSettings() override;

private:
    bool registered_ = false;
};

}  // namespace zel
