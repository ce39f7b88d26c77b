// A missing set-up reference speaks up once, by object path and name, however often it is missed.
#include "engine/scene/SetupCheck.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

// Needs a target and a list of parts every frame; counts the frames it had to skip.
struct Needy : Component {
    static void Describe(TypeBuilder<Needy>&) {}
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> parts;
    int skipped = 0;
    void Update() override {
        bool ok = Require(*this, target, "target");
        for (size_t i = 0; i < parts.size(); ++i)
            ok = Require(*this, parts[i], "parts", static_cast<int>(i)) && ok;
        if (!ok) ++skipped;
    }
};

}  // namespace

TEST(SetupCheck, EachMissingReferenceIsOneErrorNamingItsObjectAndField) {
    TypeRegistry::Get().Add<Needy>("Needy");
    test::HeadlessApp app;
    GameObject* root = app.Create("Rig");
    GameObject* other = app.Create("Other");
    // Two objects of one name under one parent, and one whole: only the path tells them apart.
    Needy* first = app.Create("Arm", &root->transform())->AddComponent<Needy>();
    Needy* second = app.Create("Arm", &root->transform())->AddComponent<Needy>();
    Needy* whole = app.Create("Whole")->AddComponent<Needy>();
    first->parts = {Ref<GameObject>(other), Ref<GameObject>()};
    second->target = other;
    whole->target = other;
    whole->parts = {Ref<GameObject>(other)};

    LogCapture log;
    auto errorsSinceLast = [&log] {
        std::vector<std::string> errors;
        for (const LogEntry& e : log.entries)
            if (e.level == LogLevel::Error) errors.push_back(e.message);
        log.entries.clear();
        return errors;
    };
    const std::string arm = "scene set-up: object \"Rig/Arm\" (Needy) has no ";
    const std::string whole_ = "scene set-up: object \"Whole\" (Needy) has no ";
    app.Step(1.0f / 60.0f, 10);
    EXPECT_EQ(errorsSinceLast(),
              (std::vector<std::string>{arm + "\"target\"", arm + "\"parts[1]\""}));
    EXPECT_EQ(first->skipped, 10);
    EXPECT_EQ(second->skipped, 0);
    EXPECT_EQ(whole->skipped, 0);

    // What goes missing in play is reported by each component that needed it, once.
    app.scene().Destroy(other);
    app.Step(1.0f / 60.0f, 5);
    EXPECT_EQ(errorsSinceLast(),
              (std::vector<std::string>{arm + "\"parts[0]\"", arm + "\"target\"",
                                        whole_ + "\"target\"", whole_ + "\"parts[0]\""}));
    EXPECT_EQ(second->skipped, 4);  // the frame it was destroyed in still saw it
}
