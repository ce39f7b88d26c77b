// A directional light for the lit shaders: it shines along its object's forward axis. The
// first enabled one lights the scene.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

enum class LightType { Directional = 1 };

class Light : public Component {
public:
    static void Describe(TypeBuilder<Light>& r);
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;

    // The first enabled light of the world, or null.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;

private:
    bool registered_ = false;
};

}  // namespace zel
