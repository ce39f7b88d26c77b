// Which tower template a stored level number builds, on the game scene with five templates.
#include "game/Level.h"

#include <gtest/gtest.h>

#include <climits>

#include "GameScene.h"
#include "engine/scene/Template.h"
#include "game/M_Prefabs.h"

using namespace zel;
using test::GameScene;

// With five towers the index is the remainder by five: stored 7 and 12 both build tower 2, and so
// does INT_MAX. A negative number counts as level 0 for the tower and the label alike.
TEST(LevelBuild, TowerTemplatesWrapRoundWhileTheLabelsKeepCounting) {
    struct Case {
        int stored;
        int tower;
        std::string label;
    };
    const Case cases[] = {{0, 0, "Level 1"},
                          {4, 4, "Level 5"},
                          {5, 0, "Level 6"},
                          {7, 2, "Level 8"},
                          {12, 2, "Level 13"},
                          {-2, 0, "Level 1"},
                          {INT_MAX, INT_MAX % 5, "Level 2147483648"}};
    for (const Case& c : cases) {
        // Loads the scene without stepping a frame. The managers exist by then, but the level is
        // first built in the Step below, which leaves room to swap the templates.
        GameScene g([&] { Prefs::SetInt("LevelNumber", c.stored); });
        // Five towers that say which they are; swapped in before the level's first build.
        M_Prefabs* prefabs = M_Prefabs::I();
        ASSERT_TRUE(prefabs);
        prefabs->TowerPrefabs.clear();
        for (int i = 0; i < 5; ++i) {
            std::string error;
            auto t =
                Template::FromText(g.app.world(), "{\"name\": \"Tower" + std::to_string(i) + "\"}",
                                   "tower" + std::to_string(i) + ".json", error);
            ASSERT_TRUE(t) << error;
            prefabs->TowerPrefabs.push_back(t);
        }
        g.app.Step();
        // All five names are looked for, not only the expected one, so a missing tower and a
        // second one both fail.
        int built = 0;
        for (int i = 0; i < 5; ++i)
            if (g.scene().Find("Tower" + std::to_string(i) + "(Clone)")) {
                ++built;
                EXPECT_EQ(i, c.tower) << "stored " << c.stored;
            }
        EXPECT_EQ(built, 1) << "stored " << c.stored;
        EXPECT_EQ(g.TextOf("LevelText"), c.label);
    }
}

TEST(LevelBuild, IndexTable) {
    EXPECT_EQ(Level::TowerIndex(3, 20), 3);
    EXPECT_EQ(Level::TowerIndex(20, 20), 0);
    EXPECT_EQ(Level::TowerIndex(41, 20), 1);
    // The remainder of -1 by 20 is -1 in C++, which is no index, so negative levels need their own
    // rule.
    EXPECT_EQ(Level::TowerIndex(-1, 20), 0);
    EXPECT_EQ(Level::TowerIndex(0, 1), 0);
}
