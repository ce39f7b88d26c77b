// WinCollider: the finish zone. The character glides and hops to `endPoint`, cheers, and the
// level is won; the zone fires once in its lifetime.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/AnimationCurve.h"

namespace zel {

class Player;

class WinCollider : public Component {
public:
    static void Describe(TypeBuilder<WinCollider>& r);
    Ref<GameObject> endPoint;
    // Upward offset in units over the glide (played over its whole second).
    AnimationCurve easeCurve;
    bool isGameEnded = false;

    void OnTriggerEnter(Collider& other) override;

private:
    void EndLevel(Player& _player);
};

}  // namespace zel
