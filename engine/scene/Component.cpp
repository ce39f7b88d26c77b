// Component accessors and enable switching.
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace zel {

Transform& Component::transform() const {
    return go_->transform();
}
World& Component::world() const {
    return go_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && go_->activeInHierarchy();
}

void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    go_->scene().OnComponentEnabledChanged(*this);
}

}  // namespace zel
