// Building a tower: trampolines and obstacles from placements or taken as hand-placed, their
// names, mounting radius and angles, and the finish at the column's foot.
#include <gtest/gtest.h>

#include "TowerTestWorld.h"
#include "tower/Obstacle.h"

using namespace zel;

namespace {

// The body's offset from its own parent, before the placement angle and the tower's turn act on
// it, so it shows the mounting radius alone.
Vec3 LocalBody(const Ref<Trampoline>& t) {
    return t->body->transform().localPosition();
}

}  // namespace

// Placements come as objects with named keys or as pairs [height, angle], and both lists here mix
// the two. Each becomes a mount on the axis at its height, turned by its angle, with the body
// pushed out along the mount's +z.
TEST(TowerConstruction, BuildModeMountsEachPlacementOnTheColumn) {
    test::TowerTestWorld w;
    Tower* tower = w.BuildTower(R"([{"height": 5, "angle": 90}, [3, 0], [3, 0]])",
                                R"([[1, 45], [2, 45], {"angle": 10}])");
    ASSERT_TRUE(tower);
    EXPECT_EQ(w.level->currentTower, tower) << "the tower registers itself while it is created";

    ASSERT_EQ(tower->trampolines.size(), 3u);
    const char* names[] = {"Trampoline_0", "Trampoline_1", "Trampoline_2"};
    for (size_t i = 0; i < 3; ++i) {
        GameObject& go = tower->trampolines[i]->gameObject();
        EXPECT_EQ(go.name, names[i]);
        EXPECT_EQ(go.transform().parent()->gameObject().name, "Parent");
        // Half the column's x scale: on its surface.
        EXPECT_EQ(LocalBody(tower->trampolines[i]), Vec3(0, 0, 2));
    }
    EXPECT_EQ(tower->trampolines[0]->transform().localPosition(), Vec3(0, 5, 0));
    // Angle 90 turns the body onto the parent's +x side, angle 0 leaves it on +z.
    Vec3 onX = tower->trampolines[0]->body->transform().position();
    EXPECT_NEAR(onX.x, 2, 1e-5f);
    EXPECT_NEAR(onX.z, 0, 1e-5f);
    // The Parent stands at y 20 in TowerText, so height 5 ends at 25 in the world.
    EXPECT_NEAR(onX.y, 25, 1e-5f);
    Vec3 onZ = tower->trampolines[1]->body->transform().position();
    EXPECT_NEAR(onZ.x, 0, 1e-5f);
    EXPECT_NEAR(onZ.z, 2, 1e-5f);
    // The same placement twice: two objects in one place.
    EXPECT_EQ(tower->trampolines[2]->body->transform().position(), onZ);

    ASSERT_EQ(tower->obstacles.size(), 3u);
    EXPECT_EQ(tower->obstacles[2]->gameObject().name, "Obstacle_2") << "names count per list";
    EXPECT_EQ(tower->obstacles[2]->gameObject().transform().parent()->gameObject().name, "Parent");
    EXPECT_EQ(tower->obstacles[0]->body->transform().localPosition(), Vec3(0, 0, 2));
    Vec3 e = tower->obstacles[0]->transform().localEulerAngles();
    EXPECT_NEAR(e.y, 45, 1e-3f);

    // The finish under the root (not the column), twice the column's y scale up.
    ASSERT_TRUE(tower->finishGO);
    EXPECT_EQ(tower->finishGO->transform().parent(), &tower->transform());
    // The y scale is 10, so 2 × 10 = 20. The column's centre is at y 30, which puts its foot at
    // the same 30 − 10 = 20.
    EXPECT_EQ(tower->finishGO->transform().localPosition(), Vec3(0, 20, 0));
    EXPECT_EQ(tower->finishGO->name, "Finish(Clone)");
}

// The rotation is set after the build and no frame is run: the mounts follow through the transform
// hierarchy. A yaw of 90 takes the body from z = 2 to x = 2, while the finish lies on the axis and
// keeps its place.
TEST(TowerConstruction, TheTowerTurnsWhatItBuilt) {
    test::TowerTestWorld w;
    Tower* tower = w.BuildTower("[[5, 0]]");
    tower->transform().SetRotation(math::Euler(0, 90, 0));
    Vec3 p = tower->trampolines[0]->body->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    EXPECT_NEAR(tower->finishGO->transform().position().y, 20, 1e-5f);
}

TEST(TowerConstruction, EmptyPlacementsBuildOnlyTheFinish) {
    test::TowerTestWorld w;
    Tower* tower = w.BuildTower("[]", "[]", "[2, 3, 2]");
    EXPECT_TRUE(tower->trampolines.empty());
    EXPECT_TRUE(tower->obstacles.empty());
    // The height comes from the scale alone, 2 × 3 = 6; the column's own position at y 30 does not
    // enter into it.
    EXPECT_EQ(tower->finishGO->transform().localPosition(), Vec3(0, 6, 0));
}

TEST(TowerConstruction, DesignModeTakesTheActiveHandPlacedObjectsAsTheyStand) {
    test::TowerTestWorld w;
    // Placement lists filled but ignored; one trampoline switched off, one nested in a group.
    auto tpl = w.TemplateFrom(R"({"name": "D", "components": [{"type": "Tower",
      "LEVEL_DESIGN": true, "body": {"ref": "Column"}, "trampolinesParent": {"ref": "LDP"},
      "trampolinesLDP": {"ref": "LDP"}, "obstaclesLDP": {"ref": "OLDP"},
      "finishPrefab": "templates/Finish.json", "trampolinePrefab": "templates/Trampoline.json",
      "trampolineTransforms": [[1, 0], [2, 0]], "obstacleTransforms": [[1, 0]]}],
      "children": [
        {"name": "Column", "transform": {"scale": [4, 5, 4]}},
        {"name": "LDP", "children": [
          {"name": "First", "transform": {"position": [0, 7, 0]},
           "components": [{"type": "Trampoline", "body": {"ref": "LDP/First/b"}}],
           "children": [{"name": "b", "transform": {"position": [0, 0, 3]}}]},
          {"name": "Off", "active": false, "components": [{"type": "Trampoline"}]},
          {"name": "Group", "children": [
            {"name": "Second", "components": [{"type": "Trampoline"}]}]},
          {"name": "Third", "components": [{"type": "Trampoline"}]}]},
        {"name": "OLDP", "children": [{"name": "Spikes", "components": [{"type": "Obstacle"}]}]}
      ]})",
                              "design.json");
    Tower* tower = w.Build(*tpl);
    ASSERT_EQ(tower->trampolines.size(), 3u);
    // The search goes down into groups and keeps hierarchy order, so Second, inside Group, comes
    // between First and Third, and the inactive Off is left out.
    EXPECT_EQ(tower->trampolines[0]->gameObject().name, "First");
    EXPECT_EQ(tower->trampolines[1]->gameObject().name, "Second");
    EXPECT_EQ(tower->trampolines[2]->gameObject().name, "Third");
    EXPECT_EQ(tower->trampolines[0]->transform().localPosition(), Vec3(0, 7, 0));
    // Build mode would put this body at half the x scale, 4 / 2 = 2; the template's 3 shows that
    // nothing was remounted.
    EXPECT_EQ(LocalBody(tower->trampolines[0]), Vec3(0, 0, 3)) << "hand-placed bodies stay";
    ASSERT_EQ(tower->obstacles.size(), 1u);
    EXPECT_EQ(tower->obstacles[0]->gameObject().name, "Spikes");
    // The finish is made from its prefab in this mode too: 2 × 5 = 10.
    EXPECT_EQ(tower->finishGO->transform().localPosition(), Vec3(0, 10, 0));
}

TEST(TowerConstruction, TheGamesTowersBuildFromTheirTemplates) {
    struct Case {
        const char* file;
        size_t trampolines, obstacles;
        float finishY;
    };
    for (Case c :
         {Case{"templates/Tower.json", 9, 4, 24}, Case{"templates/TowerDesign.json", 8, 4, 20}}) {
        SCOPED_TRACE(c.file);
        test::TowerTestWorld w;
        Tower* tower = w.Build(*w.TemplateFile(c.file));
        ASSERT_TRUE(tower);
        EXPECT_EQ(tower->trampolines.size(), c.trampolines);
        EXPECT_EQ(tower->obstacles.size(), c.obstacles);
        EXPECT_EQ(tower->finishGO->transform().localPosition(), Vec3(0, c.finishY, 0));
        // Every trampoline above the finish, the first one the highest and facing the camera.
        Trampoline* first = tower->trampolines[0].get();
        // Body heights are world heights and finishY is local to the root, so the comparison
        // counts on a root at height 0. The first trampoline is also compared with itself, hence
        // the less-or-equal.
        for (const Ref<Trampoline>& t : tower->trampolines) {
            EXPECT_GT(t->body->transform().position().y, c.finishY);
            EXPECT_LE(t->body->transform().position().y, first->body->transform().position().y);
        }
        Vec3 start = first->playerPos->transform().position();
        // The camera looks from −z, so the player's start must lie on that side with x near 0, as
        // a mount at 180 degrees gives.
        EXPECT_LT(start.z, -3.0f);
        EXPECT_NEAR(start.x, 0, 1e-4f);
        // Half a second of frames without a player: nothing is asserted after them, they must
        // simply run through.
        w.app.Step(1.0f / 60, 30);
    }
}
