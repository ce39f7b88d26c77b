// Component accessors and enable switching.
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace zel {

Transform& Component::transform() const {
    return Owner().transform();
}
World& Component::world() const {
    return Owner().world();
}

bool Component::isActiveAndEnabled() const {
    // A disabled component answers false without reaching Owner() and its assert.
    return enabled_ && Owner().activeInHierarchy();
}

void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    // Stored before the scene is told, so enabled() already gives the new value during that call.
    enabled_ = e;
    Owner().scene().OnComponentEnabledChanged(*this);
}

}  // namespace zel
