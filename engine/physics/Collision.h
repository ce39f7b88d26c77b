// What a component learns about a solid contact that has just begun (OnCollisionEnter). Valid
// for the duration of the call only.
#pragma once

#include "engine/core/Math.h"

namespace zel {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};     // from the other collider towards this one
    float separation = 0;  // negative when the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    static constexpr int kMaxContacts = 4;

    // The other side of the contact.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // null when the other collider is static
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the other side relative to this side at the contact.
    Vec3 relativeVelocity{0.0f};
    int contactCount = 0;
    ContactPoint contacts[kMaxContacts];

    const ContactPoint& GetContact(int i) const { return contacts[i]; }
};

}  // namespace zel
