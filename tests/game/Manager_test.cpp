// The managers' shared singleton: found by name, cached, found again after a reload; a scene
// without a manager object is refused when it loads and names the object.
#include "game/Manager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/Services.h"
#include "game/M_Audio.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "game/M_Prefabs.h"
#include "support/HeadlessApp.h"

using namespace zel;

// Exercises the I() accessor and the II pointer behind it in small worlds built by code, then the
// load-time checks on the real game scene. I() answers from II while that still points at a live
// component, and otherwise looks for an active object named after the class. The tests set II to
// null by hand because it is static and some classes fill it on creation, which would hide the
// lookup. The last test calls the game's start with no level present.
TEST(Manager, AccessorFindsTheObjectByNameAndCachesItUntilItIsDestroyed) {
    test::HeadlessApp app;
    GameObject* decoy = app.Create("Menu");
    decoy->AddComponent<M_Menu>();
    GameObject* go = app.Create("M_Menu");
    M_Menu* menu = go->AddComponent<M_Menu>();
    // Forces a real search. The decoy has the same component on an object called "Menu", so a
    // search by component type alone could return the wrong one.
    M_Menu::II = nullptr;
    EXPECT_EQ(M_Menu::I(), menu);
    EXPECT_EQ(M_Menu::II.get(), menu);

    app.scene().Destroy(go);
    app.Step();
    M_Menu* second = app.Create("M_Menu")->AddComponent<M_Menu>();
    EXPECT_EQ(M_Menu::I(), second) << "a destroyed cache is looked up again";
}

TEST(Manager, SomeStoreThemselvesWhenCreatedAndOthersWaitForTheLookup) {
    test::HeadlessApp app;
    M_Level* level = app.Create("Elsewhere")->AddComponent<M_Level>();
    EXPECT_EQ(M_Level::II.get(), level) << "stored when created, whatever its object is called";
    M_Audio::II = nullptr;
    // The name is the right one here, so an empty II shows that creation does not store the
    // component, not that the lookup failed.
    app.Create("M_Audio")->AddComponent<M_Audio>();
    EXPECT_EQ(M_Audio::II.get(), nullptr);
}

TEST(Manager, AMissingObjectIsNoneAndOnlyThePrefabsRegistryStaysQuietAboutIt) {
    test::HeadlessApp app;
    M_Prefabs::II = nullptr;
    M_Menu::II = nullptr;
    LogCapture log;
    EXPECT_EQ(M_Prefabs::I(), nullptr);
    EXPECT_FALSE(log.Contains("M_Prefabs", LogLevel::Error));
    EXPECT_EQ(M_Menu::I(), nullptr);
    EXPECT_TRUE(log.Contains("no active object \"M_Menu\"", LogLevel::Error));
    // A switched-off manager object is as good as missing.
    GameObject* go = app.Create("M_Menu");
    go->AddComponent<M_Menu>();
    go->SetActive(false);
    EXPECT_EQ(M_Menu::I(), nullptr);
}

TEST(Manager, TheGameSceneWithoutAManagerObjectIsRefusedAtLoad) {
    test::HeadlessApp app;
    std::string error;
    ASSERT_TRUE(SceneManager::LoadProjectSettings(app.world(), error)) << error;
    SceneDesc full;
    ASSERT_TRUE(SceneLoader::ParseFile(app.world(), "scenes/game.json", false, full, error))
        << error;
    // The untouched scene has to pass first, otherwise the refusals below would prove nothing
    // about the renamed object.
    EXPECT_TRUE(SceneManager::RunSceneChecks(full, error)) << error;
    for (const char* name : {"M_Game", "M_Menu", "M_Level", "M_Prefabs", "M_Audio", "M_Settings",
                             "M_Gold", "M_GameAnalytics", "M_Facebook"}) {
        // A fresh copy for each name, so exactly one manager is missing at a time. Renaming leaves
        // the object and its components in place, which ties the refusal to the name.
        SceneDesc d = full;
        for (ObjectDesc& o : d.objects)
            if (o.name == name) o.name += " (renamed)";
        error.clear();
        EXPECT_FALSE(SceneManager::RunSceneChecks(d, error)) << name;
        EXPECT_NE(error.find(std::string("scenes/game.json")), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("needs an active object \"") + name + "\""),
                  std::string::npos)
            << error;
    }
}

TEST(Manager, StartingWithoutALevelChangesNothing) {
    test::HeadlessApp app;
    MemoryRecorder& calls = app.world().Module<Services>().UseMemoryRecorder();
    app.Create("M_Level")->AddComponent<M_Level>();
    M_Menu* menu = app.Create("M_Menu")->AddComponent<M_Menu>();
    M_Game* game = app.Create("M_Game")->AddComponent<M_Game>();
    M_Menu::II = nullptr;
    // The first and fourth arguments end up in SelectedSN00 and SelectedSN03. They must still read
    // 0 and 6 after the start and the hand closing.
    menu->ChooseScene(0, 4, 5, 6, -1);
    game->GameStart();
    game->HandClose();
    EXPECT_EQ(M_Menu::SelectedSN00, 0);
    EXPECT_EQ(M_Menu::SelectedSN03, 6);
    EXPECT_TRUE(calls.calls.empty());
}
