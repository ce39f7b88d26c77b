// Objects destroyed or switched off from inside every kind of callback the engine makes —
// contacts, animation events, button calls, delayed calls, routines, tween completions — go
// away at the end of the frame without a crash, and their Refs read null afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "support/HeadlessApp.h"

namespace zel {
namespace {

// Runs a table of seven scenes twice over, once destroying and once deactivating, each time in a
// fresh app. A scene's build function places a Killer and names a second object. The test then
// sets the action, takes Refs and steps the app until the engine calls back into Kill, which acts
// on both objects while that callback is still running. After a destroy only the Refs can tell
// what became of the objects, as the raw pointer from build dangles; after a deactivation the
// Killer's fields can still be read.
enum class Action { Destroy, Deactivate };

// Does the action to its own object and to `other` when any callback reaches it.
struct Killer : Component {
    static void Describe(TypeBuilder<Killer>& r);
    Action action = Action::Destroy;
    Ref<GameObject> other;
    int hits = 0;
    // Turns true only when KillLater is resumed in a frame after its own Kill.
    bool routineRanOn = false;

    void Kill() {
        ++hits;
        // The own object goes first, so the second pass still reads action and calls world() on a
        // component already marked for destruction or inactive. That holds because Destroy waits
        // for the end of the frame.
        GameObject* targets[] = {&gameObject(), other.get()};
        for (GameObject* go : targets) {
            if (!go) continue;
            if (action == Action::Destroy)
                world().scene().Destroy(go);
            else
                go->SetActive(false);
        }
    }
    void OnTriggerEnter(Collider&) override { Kill(); }
    void OnCollisionEnter(Collision&) override { Kill(); }
    // The trampoline's throw clip sends this at 0.25 s.
    void PlayJumpParticle() { Kill(); }
    // Empty on purpose: a call to it leaves hits alone.
    void ThrowEnded() {}
    Routine KillLater() {
        co_await WaitForSeconds(0.1f);
        Kill();
        co_await NextFrame();
        routineRanOn = true;
    }
};

// Button::Bind and Invoke are given "Kill" as a string, so the method has to be listed here under
// exactly that name.
ZEL_COMPONENT(Killer) {
    r.Method("Kill", &Killer::Kill);
    r.Method("PlayJumpParticle", &Killer::PlayJumpParticle);
    r.Method("ThrowEnded", &Killer::ThrowEnded);
}

// build has to set the killer's other, or the test stops there; drive may be null, which leaves
// the scene to run by itself.
struct Case {
    const char* name;
    // Builds the scene and returns the killer; `other` is set to another object involved.
    std::function<Killer*(test::HeadlessApp&)> build;
    // Makes the callback come (input, triggers); called every frame.
    std::function<void(test::HeadlessApp&, int frame)> drive;
};

GameObject* Box(test::HeadlessApp& app, const char* name, Vec3 pos, Vec3 size, bool trigger) {
    GameObject* go = app.Create(name);
    go->transform().SetPosition(pos);
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return go;
}

Killer* Ball(test::HeadlessApp& app, Vec3 pos) {
    GameObject* go = app.Create("Ball");
    go->transform().SetPosition(pos);
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    go->AddComponent<Rigidbody>();
    return go->AddComponent<Killer>();
}

const Case kCases[] = {
    {"trigger enter",
     [](test::HeadlessApp& app) {
         // The ball's underside starts at 1.5 and the box's top is at 0.5, so it falls one unit
         // before they touch. Kill then takes both sides of the contact.
         Killer* k = Ball(app, {0, 2, 0});
         k->other = Box(app, "Zone", {0, 0, 0}, {4, 1, 4}, true);
         return k;
     },
     nullptr},
    {"collision enter",
     [](test::HeadlessApp& app) {
         Killer* k = Ball(app, {0, 2, 0});
         k->other = Box(app, "Floor", {0, 0, 0}, {4, 1, 4}, false);
         return k;
     },
     nullptr},
    {"animation event",
     [](test::HeadlessApp& app) {
         GameObject* rig = app.Create("Rig");
         app.Create("Springs", &rig->transform());
         app.Create("Ring", &rig->transform());
         std::string error;
         auto controller = app.world().assets().Load<AnimatorController>(
             "animations/trampoline.controller.json", error);
         // EXPECT, not ASSERT: a fatal assertion returns void, which a lambda returning Killer*
         // cannot do.
         EXPECT_TRUE(controller) << error;
         auto* anim = rig->AddComponent<Animator>();
         anim->SetController(controller);
         anim->SetTrigger("jump");
         // On the animator's own object, so Kill hits the animator that is sending the event.
         Killer* k = rig->AddComponent<Killer>();
         k->other = app.Create("Bystander");
         return k;
     },
     nullptr},
    {"button call",
     [](test::HeadlessApp& app) {
         Screen::SetSize(540, 960);
         GameObject* canvas = app.Create("Canvas");
         canvas->AddComponent<Canvas>();
         canvas->AddComponent<RectTransform>();
         GameObject* button = app.Create("Button", &canvas->transform());
         // Stretched over the whole canvas, so the press at the centre of the 540 by 960 screen
         // lands on it.
         button->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
         button->AddComponent<Image>();
         Killer* k = app.Create("Receiver")->AddComponent<Killer>();
         button->AddComponent<Button>()->Bind(k->gameObject(), "Kill");
         k->other = button;
         return k;
     },
     [](test::HeadlessApp& app, int frame) {
         if (frame != 2) return;
         app.world().Module<UiModule>().PointerDown({270, 480});
         app.world().Module<UiModule>().PointerUp({270, 480});
     }},
    {"delayed call",
     [](test::HeadlessApp& app) {
         Killer* k = app.Create("Receiver")->AddComponent<Killer>();
         // Two calls due at the same moment: the first must cancel the second, or hits would reach
         // 2.
         k->Invoke("Kill", 0.1f);
         k->Invoke("Kill", 0.1f);
         k->other = app.Create("Bystander");
         return k;
     },
     nullptr},
    {"routine",
     [](test::HeadlessApp& app) {
         Killer* k = app.Create("Receiver")->AddComponent<Killer>();
         k->StartRoutine(k->KillLater());
         // Setting it after StartRoutine is early enough, as the routine waits 0.1 s before Kill.
         k->other = app.Create("Bystander");
         return k;
     },
     nullptr},
    {"tween completion",
     [](test::HeadlessApp& app) {
         Killer* k = app.Create("Receiver")->AddComponent<Killer>();
         auto& tweens = app.world().Module<Tweens>();
         tweens.ScaleBy(k->transform(), {1, 1, 1}, 0.1f).OnComplete([k] { k->Kill(); });
         tweens.MoveBy(k->transform(), {1, 0, 0}, 0.5f);  // still running when it dies
         k->other = app.Create("Bystander");
         return k;
     },
     nullptr},
};

TEST(CallbackDestroy, EveryKindOfCallbackMayDestroyOrSwitchOff) {
    TypeRegistry::Get().Add<Killer>("Killer");
    for (Action action : {Action::Destroy, Action::Deactivate}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) +
                         (action == Action::Destroy ? ", destroyed" : ", switched off"));
            test::HeadlessApp app;
            Killer* k = c.build(app);
            k->action = action;
            // Taken before the first step, while k is still valid; other is copied because the
            // killer's own field goes with it.
            Ref<Killer> killer(k);
            Ref<GameObject> self(&k->gameObject());
            Ref<GameObject> other = k->other;
            ASSERT_TRUE(other);
            // Up to 90 steps of 0.02 s, or 1.8 s. The Ref is tested before hits because a
            // destroyed killer is already null here.
            for (int frame = 0; frame < 90 && killer && killer->hits == 0; ++frame) {
                if (c.drive) c.drive(app, frame);
                app.Step(0.02f);
            }
            if (action == Action::Destroy) {
                // Also proves the callback came: without it the killer would still be alive after
                // the last step.
                EXPECT_TRUE(killer == nullptr);
                EXPECT_TRUE(self == nullptr);
                EXPECT_TRUE(other == nullptr);
            } else {
                ASSERT_TRUE(killer);
                EXPECT_EQ(killer->hits, 1);
                EXPECT_FALSE(self->activeInHierarchy());
                EXPECT_FALSE(other->activeInHierarchy());
                EXPECT_FALSE(killer->routineRanOn);
            }
            // Another 0.6 s, longer than the 0.4 s the move tween had left when its object went.
            app.Step(0.02f, 30);  // and the frames after it run clean
        }
    }
}

}  // namespace
}  // namespace zel
