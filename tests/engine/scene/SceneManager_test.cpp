// Scene changes by build index at the end of the frame; static data survives them.
#include "engine/platform/SceneManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

// Follows the manager convention: a static cached instance and an accessor that finds the
// scene object named like the class when the cache is empty or its target destroyed.
struct ProbeManager : Component {
    static void Describe(TypeBuilder<ProbeManager>& r);
    static Ref<ProbeManager> II;
    static int created;
    int generation = 0;
    static ProbeManager* I() {
        if (II == nullptr) {
            GameObject* go = World::Current().scene().Find("ProbeManager");
            II = go ? go->GetComponent<ProbeManager>() : nullptr;
        }
        return II.get();
    }
    void OnCreate() override { generation = ++created; }
};
Ref<ProbeManager> ProbeManager::II;
int ProbeManager::created = 0;

ZEL_COMPONENT(ProbeManager) {}

// Finds an object named "Partner" in play, so a scene without one is refused when it loads.
struct NeedsPartner : Component {
    static void Describe(TypeBuilder<NeedsPartner>& r);
};
ZEL_COMPONENT(NeedsPartner) {
    r.SceneCheck([](const SceneDesc& d, std::string& error) {
        for (const ObjectDesc& o : d.objects)
            if (o.name == "Partner") return true;
        error = "no object named \"Partner\"";
        return false;
    });
}

struct SceneManagerTest : ::testing::Test {
    test::HeadlessApp app{[] {
        WorldOptions o;
        o.contentRoot = std::filesystem::path(ZEL_SOURCE_DIR) / "tests/engine/scene/data";
        return o;
    }()};
    SceneManager& sm = app.world().Module<SceneManager>();
    void SetUp() override {
        TypeRegistry::Get().Add<ProbeManager>("ProbeManager");
        TypeRegistry::Get().Add<NeedsPartner>("NeedsPartner");
        app.world().settings().scenes = {"reload_a", "reload_b", "broken", "needs_partner"};
        ProbeManager::II = nullptr;
        ProbeManager::created = 0;
    }
};

}  // namespace

TEST_F(SceneManagerTest, LoadHappensAtTheEndOfTheFrameAndStaticsSurvive) {
    std::string error;
    ASSERT_TRUE(sm.LoadSceneNow(0, error)) << error;
    EXPECT_EQ(sm.activeSceneIndex(), 0);
    ProbeManager* first = ProbeManager::I();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->generation, 1);

    ASSERT_TRUE(sm.LoadScene(1));
    EXPECT_TRUE(app.scene().Find("MarkerA")) << "the old scene stays until the frame ends";
    app.Step();
    EXPECT_EQ(app.scene().Find("MarkerA"), nullptr);
    EXPECT_TRUE(app.scene().Find("MarkerB"));
    EXPECT_EQ(sm.activeSceneIndex(), 1);
    EXPECT_EQ(sm.activeSceneName(), "reload_b");

    // The static cache outlived the reload; its old target is gone, so the accessor finds the
    // new scene's component.
    EXPECT_TRUE(ProbeManager::II == nullptr);
    ProbeManager* second = ProbeManager::I();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->generation, 2);
    EXPECT_EQ(ProbeManager::created, 2);

    ASSERT_TRUE(sm.LoadScene("reload_a"));
    app.Step();
    EXPECT_EQ(sm.activeSceneIndex(), 0);
    EXPECT_EQ(ProbeManager::I()->generation, 3);
}

TEST_F(SceneManagerTest, BadRequestsAreReportedAndKeepTheCurrentScene) {
    std::string error;
    ASSERT_TRUE(sm.LoadSceneNow(0, error)) << error;
    LogCapture log;
    EXPECT_FALSE(sm.LoadScene(2));
    EXPECT_TRUE(log.Contains("broken.json: /objects/0/components/0/nonsense: unknown field",
                             LogLevel::Error));
    EXPECT_FALSE(sm.LoadScene(7));
    EXPECT_TRUE(log.Contains("no scene with build index 7", LogLevel::Error));
    EXPECT_FALSE(sm.LoadScene("moon"));
    app.Step();
    EXPECT_EQ(sm.activeSceneIndex(), 0);
    EXPECT_TRUE(app.scene().Find("MarkerA"));
    EXPECT_EQ(ProbeManager::created, 1);

    EXPECT_FALSE(sm.LoadSceneNow(2, error));
    EXPECT_NE(error.find("unknown field 'nonsense'"), std::string::npos) << error;
    EXPECT_TRUE(app.scene().Find("MarkerA")) << "a bad scene is checked before the old one goes";
}

namespace {

// Asks for a scene at once from inside the frame: from Update, a routine or a delayed call.
struct LoadsNow : Component {
    static void Describe(TypeBuilder<LoadsNow>& r);
    enum Mode { FromUpdate, FromRoutine, FromDelayedCall, Done } mode = FromUpdate;
    static inline bool callerSurvived = false;
    void Start() override {
        if (mode == FromRoutine) StartRoutine(Load());
        if (mode == FromDelayedCall) Invoke("LoadNow", 0.0f);
    }
    void Update() override {
        if (mode == FromUpdate) LoadNow();
    }
    Routine Load() {
        LoadNow();
        co_await NextFrame();
    }
    void LoadNow() {
        Ref<LoadsNow> self(this);
        std::string error;
        EXPECT_TRUE(SceneManager::Get().LoadSceneNow(1, error)) << error;
        // The phase that called us is still walking the old scene.
        callerSurvived = self != nullptr;
        mode = Done;
    }
};

ZEL_COMPONENT(LoadsNow) {
    r.Method("LoadNow", &LoadsNow::LoadNow);
}

}  // namespace

TEST_F(SceneManagerTest, LoadNowFromInsideAFrameWaitsForItsEnd) {
    TypeRegistry::Get().Add<LoadsNow>("LoadsNow");
    for (auto mode : {LoadsNow::FromUpdate, LoadsNow::FromRoutine, LoadsNow::FromDelayedCall}) {
        SCOPED_TRACE(mode);
        std::string error;
        ASSERT_TRUE(sm.LoadSceneNow(0, error)) << error;
        app.Create("Loader")->AddComponent<LoadsNow>()->mode = mode;
        LoadsNow::callerSurvived = false;
        app.Step();
        EXPECT_TRUE(LoadsNow::callerSurvived);
        EXPECT_EQ(sm.activeSceneIndex(), 1);
        EXPECT_TRUE(app.scene().Find("MarkerB"));
        EXPECT_EQ(app.scene().Find("Loader"), nullptr);
        app.Step(1.0f / 60.0f, 2);
    }
}

TEST_F(SceneManagerTest, AComponentsSceneCheckRefusesTheSceneAndNamesWhatIsMissing) {
    std::string error;
    ASSERT_TRUE(sm.LoadSceneNow(0, error)) << error;
    EXPECT_FALSE(sm.LoadSceneNow(3, error));
    EXPECT_NE(error.find("needs_partner.json: /objects/0/components/0 (NeedsPartner): no object "
                         "named \"Partner\""),
              std::string::npos)
        << error;
    EXPECT_TRUE(app.scene().Find("MarkerA"));
    EXPECT_FALSE(app.scene().Find("MarkerN"));
}

TEST(SceneManagerBackground, APreparedSceneIsTheOneBuiltAndKeepsItsError) {
    test::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(content.path() / "scenes" / name) << text;
    };
    write("early.json", R"({"objects": [{"name": "ReadEarly"}]})");
    write("bad.json", R"({"objects": [{"name": 5}]})");
    WorldOptions o;
    o.contentRoot = content.path();
    test::HeadlessApp app(o);
    app.world().settings().scenes = {"early", "bad"};
    SceneManager& sm = app.world().Module<SceneManager>();
    std::string error;

    // Read while the caller did other work: a file changed after that is not read again.
    sm.PrepareInBackground(0);
    sm.AwaitPrepared();
    write("early.json", R"({"objects": [{"name": "ReadLate"}]})");
    ASSERT_TRUE(sm.LoadSceneNow(0, error)) << error;
    EXPECT_TRUE(app.scene().Find("ReadEarly"));

    // A bad scene's error comes with the load that takes it, and the current scene stays.
    sm.PrepareInBackground(1);
    EXPECT_FALSE(sm.LoadSceneNow(1, error));
    EXPECT_NE(error.find("bad.json: /objects/0/name"), std::string::npos) << error;
    EXPECT_TRUE(app.scene().Find("ReadEarly"));

    // A result for another scene is dropped: the one asked for is read now, and so is a
    // later load of the dropped one.
    sm.PrepareInBackground(1);
    ASSERT_TRUE(sm.LoadSceneNow(0, error)) << error;
    EXPECT_TRUE(app.scene().Find("ReadLate"));
    write("bad.json", R"({"objects": [{"name": "Mended"}]})");
    ASSERT_TRUE(sm.LoadSceneNow(1, error)) << error;
    EXPECT_TRUE(app.scene().Find("Mended"));
}
