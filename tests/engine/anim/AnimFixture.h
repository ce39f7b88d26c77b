// Shared set-up of the animation tests: a world whose content folder is a temp folder the test
// writes its clips and controllers into, and a receiver that records animation events.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

namespace zel::test {

// Records every event it receives, with the game time of the frame.
struct EventLog : Component {
    static void Describe(TypeBuilder<EventLog>& r);
    struct Call {
        std::string method;
        float time;
        MethodArg arg;
    };
    std::vector<Call> calls;
    void Record(const char* m, MethodArg a = {}) {
        calls.push_back({m, world().time.time, std::move(a)});
    }
    void Hit() { Record("Hit"); }
    void Other() { Record("Other"); }
    void Count(int n) { Record("Count", n); }
    void Say(std::string s) { Record("Say", std::move(s)); }
    int CountOf(const std::string& m) const {
        int n = 0;
        for (auto& c : calls) n += c.method == m;
        return n;
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> m;
        for (auto& c : calls) m.push_back(c.method);
        return m;
    }
};

class AnimFixture : public ::testing::Test {
protected:
    AnimFixture() { TypeRegistry::Get().Add<EventLog>("EventLog"); }
    TempDir content;

    void Write(const std::string& rel, const std::string& text) {
        auto p = content.path() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    HeadlessApp& App() {
        if (!app_) {
            WorldOptions o;
            o.contentRoot = content.path();
            app_ = std::make_unique<HeadlessApp>(o);
        }
        return *app_;
    }
    std::shared_ptr<AnimatorController> Controller(const std::string& path) {
        std::string err;
        auto c = App().world().assets().Load<AnimatorController>(path, err);
        EXPECT_TRUE(c) << err;
        return c;
    }
    // An object "rig" with the bone "Hips/Spine" below it, an EventLog and an Animator.
    Animator* MakeRig(const std::string& controllerPath, GameObject** rigOut = nullptr) {
        GameObject* rig = App().Create("rig");
        GameObject* hips = App().Create("Hips", &rig->transform());
        App().Create("Spine", &hips->transform());
        log = rig->AddComponent<EventLog>();
        auto* a = rig->AddComponent<Animator>();
        a->SetController(Controller(controllerPath));
        if (rigOut) *rigOut = rig;
        return a;
    }
    Transform& Bone(GameObject* rig, const char* path) { return *rig->transform().Find(path); }

    EventLog* log = nullptr;

private:
    std::unique_ptr<HeadlessApp> app_;
};

}  // namespace zel::test
