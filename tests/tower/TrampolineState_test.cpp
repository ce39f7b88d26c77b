// Visit marks, ring colours and the combo count reported to the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TowerTestWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace zel;

namespace {

struct Rig {
    test::TowerTestWorld w;
    Player* player = nullptr;
    Tower* tower = nullptr;
    Rig() {
        player = w.AddIdlePlayer();
        tower = w.BuildTower("[[12, 0], [9, 90], [6, 180], [3, 270]]");
    }
    Trampoline& T(int i) { return *tower->trampolines[static_cast<size_t>(i)]; }
    // The rings as letters: Y yellow, G green, R red, ? anything else.
    std::string Rings() {
        std::string s;
        for (const Ref<Trampoline>& t : tower->trampolines) {
            Color c = t->ringMeshRenderer->material()->color();
            s += c == t->ringColorYellowDefault ? 'Y'
                 : c == t->ringColorGreen       ? 'G'
                 : c == t->ringColorRed         ? 'R'
                                                : '?';
        }
        return s;
    }
};

}  // namespace

TEST(TrampolineState, LandingsCountDifferentTrampolinesSinceTheLastReset) {
    Rig r;
    struct Step {
        int trampoline;  // landed on; -1-k: stunned by trampoline k; -9: stunned by an obstacle
        int combo;
        const char* rings;
    };
    const std::vector<Step> steps = {
        {0, 1, "GYYY"}, {1, 2, "GGYY"},
        {2, 3, "GGGY"}, {0, 1, "GYYY"},   // back on A: all cleared, A visited again
        {0, 1, "GYYY"},                   // the same one twice
        {2, 2, "GYGY"}, {-2, 0, "YRYY"},  // stunned on B after A and C: all yellow, then B red
        {1, 1, "YGYY"}, {-9, 0, "YYYY"},  // an obstacle: no ring red
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        if (s.trampoline >= 0) {
            r.T(s.trampoline).Visit(false);
        } else if (s.trampoline == -9) {
            r.tower->ResetTrampolineVisits();
            r.tower->SetTrampolineColorsAndComboCount();
        } else {
            r.player->jumpComboCount = 99;
            r.T(-1 - s.trampoline).Visit(true);
            EXPECT_FALSE(r.T(-1 - s.trampoline).isVisited);
        }
        EXPECT_EQ(r.player->jumpComboCount, s.combo);
        EXPECT_EQ(r.Rings(), s.rings);
    }
}

TEST(TrampolineState, RingsKeepTheirColourUntilTheFirstRecolouring) {
    Rig r;
    r.w.app.Step(1.0f / 60, 3);
    std::shared_ptr<Material> shared = r.T(0).ringMeshRenderer->sharedMaterial();
    Color templateColour = shared->color();
    for (const Ref<Trampoline>& t : r.tower->trampolines)
        EXPECT_EQ(t->ringMeshRenderer->sharedMaterial(), shared) << "one material in the template";

    r.T(1).SetColor(-1);
    EXPECT_EQ(r.T(1).ringMeshRenderer->material()->color(), r.T(1).ringColorRed);
    EXPECT_EQ(shared->color(), templateColour) << "each ring colours its own copy";
    EXPECT_EQ(r.T(0).ringMeshRenderer->material()->color(), templateColour);

    for (int outside : {2, -2, 7}) {
        r.T(1).SetColor(outside);
        EXPECT_EQ(r.T(1).ringMeshRenderer->material()->color(), r.T(1).ringColorRed) << outside;
    }
}
