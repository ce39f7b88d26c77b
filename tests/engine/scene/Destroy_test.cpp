// Destruction when the dying objects' own callbacks change the tree: components or children
// added while it dies, and children taken out from under a destroyed parent.
#include <gtest/gtest.h>

#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

struct Lifecycle : Component {
    static inline int created = 0, destroyed = 0;  // OnCreate and OnDestroy calls, all of them
    void OnCreate() override { ++created; }
    void OnDestroy() override { ++destroyed; }
};

// While its object dies, adds what `mode` says to the dying tree.
struct GrowsWhileDying : Component {
    enum Mode { ComponentInDisable, ComponentInDestroy, ChildInDisable, ChildInDestroy } mode;
    Ref<Lifecycle> added;
    void OnDisable() override {
        if (mode == ComponentInDisable) added = gameObject().AddComponent<Lifecycle>();
        if (mode == ChildInDisable) AddChild();
    }
    void OnDestroy() override {
        if (mode == ComponentInDestroy) added = gameObject().AddComponent<Lifecycle>();
        if (mode == ChildInDestroy) AddChild();
    }
    void AddChild() {
        GameObject* c = gameObject().scene().CreateGameObject("late child", &transform());
        added = c->AddComponent<Lifecycle>();
    }
};

}  // namespace

TEST(Destroy, WhatTheDyingTreeGainsInItsOwnCallbacksDiesWithIt) {
    using M = GrowsWhileDying;
    for (M::Mode mode :
         {M::ComponentInDisable, M::ComponentInDestroy, M::ChildInDisable, M::ChildInDestroy}) {
        SCOPED_TRACE(mode);
        test::HeadlessApp app;
        Lifecycle::created = Lifecycle::destroyed = 0;
        GameObject* parent = app.Create("parent");
        GameObject* dying = app.Create("dying", &parent->transform());
        dying->AddComponent<M>()->mode = mode;
        app.Step();
        app.scene().Destroy(dying);
        app.Step(1.0f / 60.0f, 3);
        EXPECT_TRUE(app.scene().Find("dying") == nullptr);
        EXPECT_TRUE(app.scene().Find("late child") == nullptr);
        EXPECT_TRUE(parent->transform().children().empty());
        EXPECT_EQ(app.scene().objects().size(), 1u);
        EXPECT_EQ(Lifecycle::destroyed, Lifecycle::created);
    }
}

TEST(Destroy, AChildTakenFromUnderADestroyedParentIsDestroyedToo) {
    // Destroy() marked the whole tree: its components stopped at once. Taking a child out
    // afterwards must not leave it behind, marked and inert, for ever.
    test::HeadlessApp app;
    Lifecycle::created = Lifecycle::destroyed = 0;
    GameObject* parent = app.Create("parent");
    GameObject* child = app.Create("child", &parent->transform());
    child->AddComponent<Lifecycle>();
    app.Step();
    Ref<GameObject> ref(child);
    app.scene().Destroy(parent);
    child->transform().SetParent(nullptr, true);
    app.scene().Destroy(child);          // already marked: asking again changes nothing
    EXPECT_EQ(Lifecycle::destroyed, 0);  // still there until the end of the frame
    app.Step(1.0f / 60.0f, 2);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(Lifecycle::destroyed, 1);
    EXPECT_TRUE(app.scene().objects().empty());
}

namespace {
// Destroys another member of its own dying tree at once from OnDestroy.
struct SiblingWrecker : Component {
    Ref<GameObject> sibling;
    void OnDestroy() override { gameObject().scene().DestroyImmediate(sibling.get()); }
};
}  // namespace

TEST(Destroy, ImmediateDestroyOfAMemberOfTheDyingTreeIsLeftToTheOuterTeardown) {
    test::HeadlessApp app;
    GameObject* root = app.Create("root");
    GameObject* a = app.Create("a", &root->transform());
    GameObject* b = app.Create("b", &root->transform());
    a->AddComponent<SiblingWrecker>()->sibling = b;
    Ref<GameObject> rb(b);
    app.scene().DestroyImmediate(root);
    EXPECT_TRUE(rb == nullptr);
    EXPECT_TRUE(app.scene().objects().empty());
    app.Step();
}
