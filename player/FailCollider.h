// FailCollider: below everything. A character that falls into it goes limp and loses the level.
#pragma once

#include "engine/scene/Component.h"

namespace zel {

class FailCollider : public Component {
public:
    static void Describe(TypeBuilder<FailCollider>& r);
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace zel
