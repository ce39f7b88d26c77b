// Transform hierarchy: world values through parents, re-parenting, and change versions.
#include <gtest/gtest.h>

#include "support/Expect.h"
#include "support/HeadlessApp.h"

using namespace zel;
using test::ExpectVec;

// After its own position is set the child is not written again, so every later change has to come
// down from the parent. A yaw of 90 takes +Z to +X, which turns the offset (0, 2, 3) into (3, 2,
// 0).
TEST(Transform, ChildFollowsTurningParent) {
    test::HeadlessApp app;
    auto* parent = app.Create("tower");
    auto* child = app.Create("trigger", &parent->transform());
    child->transform().SetLocalPosition({0, 2, 3});
    ExpectVec(child->transform().position(), {0, 2, 3});
    // Only the parent is written after this reading. The child's version must still rise, or code
    // that compares versions would go on using an old world pose.
    uint64_t v = child->transform().version();
    parent->transform().SetLocalRotation(math::Euler(0, 90, 0));
    EXPECT_GT(child->transform().version(), v);
    ExpectVec(child->transform().position(), {3, 2, 0});
    ExpectVec(child->transform().Forward(), {1, 0, 0});
    EXPECT_NEAR(child->transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
    test::HeadlessApp app;
    auto* a = app.Create("a");
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalScale({2, 2, 2});
    a->transform().SetLocalRotation(math::Euler(0, 90, 0));
    auto* b = app.Create("b");
    b->transform().SetLocalPosition({10, 0, 4});
    // Keeping the world pose means solving for new local values: the offset from a is (0, 0, 4),
    // undoing the yaw gives (-4, 0, 0), and dividing by the scale of 2 gives (-2, 0, 0).
    b->transform().SetParent(&a->transform(), true);
    ExpectVec(b->transform().position(), {10, 0, 4});
    ExpectVec(b->transform().lossyScale(), {1, 1, 1});
    ExpectVec(b->transform().localPosition(), {-2, 0, 0});

    auto* c = app.Create("c");
    c->transform().SetLocalPosition({1, 0, 0});
    // With false the local values stay and the world pose moves: (1, 0, 0) is scaled to (2, 0, 0),
    // turned to (0, 0, -2) and shifted by a's position to (10, 0, -2).
    c->transform().SetParent(&a->transform(), false);
    ExpectVec(c->transform().localPosition(), {1, 0, 0});
    ExpectVec(c->transform().position(), {10, 0, -2});
    EXPECT_EQ(a->transform().childCount(), 2);
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(a->transform().GetChild(0), &c->transform());
    EXPECT_EQ(a->transform().Find("b"), &b->transform());
    // A cycle is refused.
    a->transform().SetParent(&c->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
}

// A different scale on each axis together with a turn makes the order of steps matter: the inverse
// must undo position, then rotation, then scale, or p does not come back.
TEST(Transform, InverseTransformsRoundTrip) {
    test::HeadlessApp app;
    auto* a = app.Create("a");
    a->transform().SetLocalPosition({1, 2, 3});
    a->transform().SetLocalRotation(math::Euler(10, 20, 30));
    a->transform().SetLocalScale({1, 2, 3});
    Vec3 p{0.5f, -4, 7};
    ExpectVec(a->transform().InverseTransformPoint(a->transform().TransformPoint(p)), p);
    Vec3 d{0, 0, 1};
    ExpectVec(a->transform().InverseTransformDirection(a->transform().TransformDirection(d)), d);
}

namespace {
struct Lifecycle : Component {
    int creates = 0, enables = 0, disables = 0, updates = 0;
    void OnCreate() override { ++creates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Update() override { ++updates; }
};
}  // namespace

TEST(Transform, MovingBetweenActiveAndInactiveParentsSwitchesComponents) {
    // Pooled objects wait under a switched-off holder and are taken out when used.
    test::HeadlessApp app;
    GameObject* pool = app.Create("pool");
    pool->SetActive(false);
    // The item's own flag is on, but its holder is off, so OnCreate is held back even when a frame
    // passes.
    GameObject* item = app.Create("item", &pool->transform());
    auto* life = item->AddComponent<Lifecycle>();
    app.Step();
    EXPECT_EQ(life->creates, 0);

    // Leaving the holder runs OnCreate and then counts as the first enable, both inside this call
    // and before the next frame.
    item->transform().SetParent(nullptr, true);
    EXPECT_EQ(life->creates, 1);
    EXPECT_EQ(life->enables, 1);
    app.Step(1.0f / 60.0f, 2);
    EXPECT_EQ(life->updates, 2);

    item->transform().SetParent(&pool->transform(), true);
    EXPECT_EQ(life->disables, 1);
    app.Step(1.0f / 60.0f, 2);
    EXPECT_EQ(life->updates, 2);

    // OnEnable runs again on each return, while OnCreate runs once in a component's life, so
    // creates stays at 1.
    pool->SetActive(true);  // the item comes back on with its holder
    EXPECT_EQ(life->enables, 2);
    EXPECT_EQ(life->creates, 1);
}

TEST(Transform, ActiveInHierarchyFollowsEverySwitchAndMove) {
    // Five objects switched and moved about; after every step each one's answer must be what
    // its own flag and its parents' flags say.
    test::HeadlessApp app;
    std::vector<GameObject*> g;
    for (const char* n : {"a", "b", "c", "d", "e"}) g.push_back(app.Create(n));
    // Works the answer out afresh from the flags up the parent chain, without asking
    // activeInHierarchy. The walk ends only because SetParent refuses cycles.
    auto expected = [](const GameObject* o) {
        for (const Transform* t = &o->transform(); t; t = t->parent())
            if (!t->gameObject().activeSelf()) return false;
        return true;
    };
    struct Step {
        int object;
        int parent;  // -2: switch off, -3: switch on, -1: to the root, else under that object
    };
    // The fourth step switches a off and takes b, c and d with it; the sixth moves c to the root
    // and brings c, d and e back. The seventh and the last ask for a cycle, which must change
    // nothing.
    const Step steps[] = {
        {1, 0},  {2, 1},  {3, 2},  {0, -2}, {4, 3},  {2, -1}, {2, 4},  {0, -3}, {3, -2},
        {4, -2}, {3, -3}, {2, -1}, {4, 2},  {1, -2}, {2, 1},  {1, -3}, {4, -3}, {0, 2},
    };
    // s has to be a reference into steps, since the failure message subtracts addresses to get the
    // zero-based step number.
    for (const Step& s : steps) {
        GameObject* o = g[static_cast<size_t>(s.object)];
        if (s.parent == -2)
            o->SetActive(false);
        else if (s.parent == -3)
            o->SetActive(true);
        else
            o->transform().SetParent(
                s.parent < 0 ? nullptr : &g[static_cast<size_t>(s.parent)]->transform(), true);
        for (const GameObject* x : g)
            EXPECT_EQ(x->activeInHierarchy(), expected(x))
                << x->name << " after step " << (&s - steps);
    }
}
