// Cost of one physics step in a scene shaped like the game's — 40 triggers on a turning tower,
// 15 sprung trampoline pads, the character's body and an 11-part jointed ragdoll — and the heap
// allocations per step once warm (operator new and Bullet's own allocator both counted).
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

namespace {
// Bullet allocates through its own hooks, past operator new.
void* CountedAlloc(size_t n) {
    zel::bench::CountAllocation();
    return std::malloc(n ? n : 1);
}
void CountedFree(void* p) {
    std::free(p);
}
}  // namespace

namespace {

using namespace zel;

struct Scene {
    std::vector<GameObject*> zones;  // the first trampoline's triggers
    GameObject* tower = nullptr;
    Rigidbody* character = nullptr;
    Rigidbody* hip = nullptr;
};

GameObject* Make(World& w, const std::string& name, Transform* parent, Vec3 local) {
    GameObject* go = w.scene().CreateGameObject(name, parent);
    go->transform().SetLocalPosition(local);
    return go;
}

CapsuleCollider* Capsule(GameObject* go, float radius, float height, int direction) {
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = radius;
    c->height = height;
    c->direction = direction;
    return c;
}

Rigidbody* Part(World& w, const std::string& name, Transform* parent, Vec3 local, float radius,
                float height, int direction, float mass) {
    GameObject* go = Make(w, name, parent, local);
    Capsule(go, radius, height, direction);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->angularDrag = 0.5f;
    return rb;
}

template <class J>
J* Link(Rigidbody* child, Rigidbody* parent, Vec3 anchor, Vec3 axis) {
    auto* j = child->gameObject().AddComponent<J>();
    j->connectedBody = parent;
    j->anchor = anchor;
    j->axis = axis;
    return j;
}

Scene Build(World& w) {
    Scene s;
    int voidLayer = w.settings().LayerIndex("Void");
    s.tower = Make(w, "tower", nullptr, {0, 0, 0});
    Make(w, "column", &s.tower->transform(), {0, -20, 0})->AddComponent<BoxCollider>()->size = {
        2, 44, 2};
    // Trampolines down the tower: a kinematic base, a sprung pad, jump and stun triggers.
    int triggers = 0;
    for (int i = 0; i < 15; ++i) {
        GameObject* t =
            Make(w, "trampoline" + std::to_string(i), &s.tower->transform(), {0, -i * 3.0f, 0});
        t->transform().SetLocalEulerAngles({0, i * 47.0f, 0});
        GameObject* base = Make(w, "base", &t->transform(), {0, 0, 2.5f});
        auto* kb = base->AddComponent<Rigidbody>();
        kb->isKinematic = true;
        GameObject* pad = Make(w, "spring", &base->transform(), {0, 0.2f, 0});
        pad->SetLayer(voidLayer);
        pad->AddComponent<BoxCollider>()->size = {1.2f, 0.2f, 1.2f};
        pad->AddComponent<Rigidbody>()->mass = 0.5f;
        auto* sj = pad->AddComponent<SpringJoint>();
        sj->connectedBody = kb;
        sj->spring = 300;
        sj->damper = 5;
        for (int k = 0; k < (i < 10 ? 3 : 2) && triggers < 40; ++k, ++triggers) {
            GameObject* z = Make(w, "zone", &base->transform(), {0, 0.6f + k * 0.3f, k * 0.2f});
            auto* c = z->AddComponent<BoxCollider>();
            c->size = {1.4f, 0.3f, 1.4f};
            c->isTrigger = true;
            if (i == 0) s.zones.push_back(z);
        }
    }
    // The character over the first pad: only vertical motion.
    GameObject* player = Make(w, "player", nullptr, {0, 1.5f, 2.5f});
    player->tag = "Player";
    Capsule(player, 0.3f, 1.2f, 1);
    s.character = player->AddComponent<Rigidbody>();
    s.character->drag = 1;
    s.character->interpolation = RigidbodyInterpolation::Interpolate;
    s.character->collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    s.character->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
    // An 11-part ragdoll tumbling beside the tower, onto a ledge.
    Make(w, "ledge", nullptr, {4, -10, 0})->AddComponent<BoxCollider>()->size = {4, 1, 4};
    GameObject* root = Make(w, "ragdoll", nullptr, {4, -6, 0});
    Transform* r = &root->transform();
    s.hip = Part(w, "hip", r, {0, 0, 0}, 0.15f, 0.4f, 0, 3);
    Transform* h = &s.hip->transform();
    Rigidbody* spine = Part(w, "spine", h, {0, 0.35f, 0}, 0.15f, 0.5f, 1, 2);
    Rigidbody* head = Part(w, "head", &spine->transform(), {0, 0.45f, 0}, 0.12f, 0.3f, 1, 1);
    Link<ConeTwistJoint>(spine, s.hip, {0, -0.2f, 0}, {0, 1, 0});
    Link<ConeTwistJoint>(head, spine, {0, -0.15f, 0}, {0, 1, 0});
    for (int side = -1; side <= 1; side += 2) {
        std::string n = side < 0 ? "L" : "R";
        float x = static_cast<float>(side);
        Rigidbody* upper =
            Part(w, "arm" + n, &spine->transform(), {x * 0.35f, 0.15f, 0}, 0.06f, 0.35f, 0, 0.5f);
        Rigidbody* fore =
            Part(w, "fore" + n, &upper->transform(), {x * 0.33f, 0, 0}, 0.05f, 0.32f, 0, 0.4f);
        Rigidbody* thigh = Part(w, "thigh" + n, h, {x * 0.12f, -0.35f, 0}, 0.08f, 0.45f, 1, 1.5f);
        Rigidbody* shin =
            Part(w, "shin" + n, &thigh->transform(), {0, -0.45f, 0}, 0.07f, 0.42f, 1, 1);
        Link<ConeTwistJoint>(upper, spine, {-x * 0.16f, 0, 0}, {x, 0, 0});
        auto* elbow = Link<HingeJoint>(fore, upper, {-x * 0.16f, 0, 0}, {0, 1, 0});
        elbow->useLimits = true;
        elbow->minAngle = side < 0 ? 0 : -90;
        elbow->maxAngle = side < 0 ? 90 : 0;
        Link<ConeTwistJoint>(thigh, s.hip, {0, 0.2f, 0}, {0, -1, 0});
        auto* knee = Link<HingeJoint>(shin, thigh, {0, 0.21f, 0}, {1, 0, 0});
        knee->useLimits = true;
        knee->minAngle = -90;
        knee->maxAngle = 0;
    }
    return s;
}

// Game-like activity: the tower turns, the character takes off again now and then, the ragdoll
// gets thrown back up.
void Drive(Scene& s, long step) {
    s.tower->transform().Rotate({0, 1.5f, 0});
    if (step % 60 == 0) s.character->SetVelocity({0, 9, 0});
    if (step % 150 == 0) {
        s.hip->transform().SetPosition({4, -6, 0});
        s.hip->AddImpulse({0.5f, 2, 0.3f});
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    World world;
    Scene s = Build(world);
    PhysicsWorld& physics = world.Module<PhysicsWorld>();
    const float dt = world.time.fixedDeltaTime;
    long step = 0;
    // Warm-up: bodies built, pads settled, every pool and list at its working size.
    for (; step < 600; ++step) {
        Drive(s, step);
        world.Frame(dt);
    }
    // Counted around the step itself, so the benchmark's own bookkeeping stays out.
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        long before = zel::bench::AllocationCount();
        Drive(s, step++);
        physics.PhysicsStep(dt);
        physics.PhysicsEvents();
        allocations += zel::bench::AllocationCount() - before;
        ++steps;
    }
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["bodies"] = physics.bodyCount();
    state.counters["objects"] = physics.collisionObjectCount();
    btAlignedAllocSetCustom(nullptr, nullptr);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// What every scene with physics pays once: the simulation world made and torn down.
void BM_PhysicsWorldCreate(benchmark::State& state) {
    for (auto _ : state) {
        zel::World world;
        benchmark::DoNotOptimize(&world.Module<zel::PhysicsWorld>());
    }
}
BENCHMARK(BM_PhysicsWorldCreate)->Unit(benchmark::kMicrosecond);

// A landing's switches: a trampoline's triggers off, its spring onto the default layer, and
// back at take-off; each switch is seen at the next step.
void BM_TrampolineToggleStep(benchmark::State& state) {
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    World world;
    Scene s = Build(world);
    PhysicsWorld& physics = world.Module<PhysicsWorld>();
    const float dt = world.time.fixedDeltaTime;
    long step = 0;
    for (; step < 600; ++step) {
        Drive(s, step);
        world.Frame(dt);
    }
    GameObject* spring = s.zones[0]->transform().parent()->Find("spring")
                             ? &s.zones[0]->transform().parent()->Find("spring")->gameObject()
                             : nullptr;
    int voidLayer = world.settings().LayerIndex("Void");
    bool on = false;
    long allocations = 0, steps = 0;
    for (auto _ : state) {
        long before = zel::bench::AllocationCount();
        on = !on;
        for (GameObject* z : s.zones) z->SetActive(!on);
        if (spring) spring->SetLayer(on ? 0 : voidLayer);
        Drive(s, step++);
        physics.PhysicsStep(dt);
        physics.PhysicsEvents();
        allocations += zel::bench::AllocationCount() - before;
        ++steps;
    }
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    btAlignedAllocSetCustom(nullptr, nullptr);
}
BENCHMARK(BM_TrampolineToggleStep)->Unit(benchmark::kMicrosecond);

}  // namespace
