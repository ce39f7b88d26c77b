// WinCollider: the win glide to the end point, the victory animation and the level's end.
#include "player/WinCollider.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/run/World.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "player/Player.h"
#include "player/PlayerLevel.h"

namespace zel {

void WinCollider::OnTriggerEnter(Collider& other) {
    if (isGameEnded) return;
    Player* p = other.gameObject().GetComponentInParent<Player>();
    if (!p) return;
    if (p->isMove && !p->isFalling && !p->isRagdoll) EndLevel(*p);
}

void WinCollider::EndLevel(Player& _player) {
    isGameEnded = true;
    if (Rigidbody* body = _player.rb.get()) {
        body->SetVelocity(Vec3(0.0f));
        body->useGravity = false;
        body->isKinematic = true;
    }
    Transform& root = _player.transform();
    Tweens& tweens = world().Module<Tweens>();
    // Two additive moves at the physics step: the glide to the end point and the hop on top.
    if (Require(*this, endPoint, "endPoint"))
        tweens.MoveBy(root, endPoint->transform().position() - root.position(), 1.0f)
            .SetEase(Ease::OutQuad)
            .SetUpdate(TweenUpdate::FixedStep);
    tweens.MoveBy(root, math::kUp, 1.0f).SetEase(easeCurve).SetUpdate(TweenUpdate::FixedStep);
    if (_player.animator) _player.animator->SetTrigger("victory");
    PlayerLevel::Get().PlayerFinished();
}

ZEL_COMPONENT(WinCollider) {
    r.Field("endPoint", &WinCollider::endPoint);
    r.Field("easeCurve", &WinCollider::easeCurve);
}

}  // namespace zel
