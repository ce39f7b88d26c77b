// Small builders for physics tests: static boxes, falling balls and a component that records
// the contact events it hears.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "support/HeadlessApp.h"

namespace zel::test {

// One physics step per frame.
inline constexpr float kStep = 0.02f;

// Places the box by local position, so with a parent `pos` is an offset from it, and without one
// it is the world position. No body is added here: the box stays static until the caller adds a
// Rigidbody.
inline GameObject* MakeBox(HeadlessApp& app, const std::string& name, Vec3 pos, Vec3 size,
                           bool trigger = false, Transform* parent = nullptr) {
    GameObject* go = app.Create(name, parent);
    go->transform().SetLocalPosition(pos);
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return go;
}

// Returns the body rather than the object, since tests mostly set or read motion; the object is
// reached through `gameObject()`.
inline Rigidbody* MakeBall(HeadlessApp& app, const std::string& name, Vec3 pos,
                           float radius = 0.5f) {
    GameObject* go = app.Create(name);
    go->transform().SetPosition(pos);
    go->AddComponent<SphereCollider>()->radius = radius;
    return go->AddComponent<Rigidbody>();
}

// Both handlers append to `others`, so it holds triggers and collisions mixed in the order they
// arrive. Names are stored as strings and stay readable after the other object is gone. `last` is
// written by collisions only.
struct ContactLog : Component {
    int triggers = 0;
    int collisions = 0;
    std::vector<std::string> others;
    Collision last;
    void OnTriggerEnter(Collider& other) override {
        ++triggers;
        others.push_back(other.gameObject().name);
    }
    void OnCollisionEnter(Collision& c) override {
        ++collisions;
        others.push_back(c.gameObject->name);
        last = c;
    }
};

}  // namespace zel::test
