// Where things stand on the screen and in the world while the real game plays: the menu's words
// and hand off the character and its trampoline, the combo label off the character, the win
// screen's button coming in after the first moment of the win move, the first levels' spirals
// under every way down, and the ground that a limp character falls into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "bot/AutoPlayer.h"
#include "engine/audio/AudioModule.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/run/Random.h"
#include "engine/ui/UiModule.h"
#include "game/Level.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "player/JumpCollider.h"
#include "player/Player.h"
#include "support/HeadlessApp.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"

using namespace zel;

namespace {

struct Box {
    Vec2 lo{1e9f}, hi{-1e9f};
    void Add(Vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool Overlaps(const Box& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

std::string Show(const Box& b) {
    return "(" + std::to_string(int(b.lo.x)) + "," + std::to_string(int(b.lo.y)) + ")-(" +
           std::to_string(int(b.hi.x)) + "," + std::to_string(int(b.hi.y)) + ")";
}

class LayoutRun {
public:
    explicit LayoutRun(int storedLevel) {
        WorldOptions o;
        o.dataDir = data.path();
        app = std::make_unique<test::HeadlessApp>(o);
        World& w = app->world();
        std::string error;
        EXPECT_TRUE(SceneManager::LoadProjectSettings(w, error)) << error;
        w.Module<AudioModule>().UseNullBackend();
        w.Module<Input>();
        w.Module<Prefs>().store().SetInt("LevelNumber", storedLevel);
        Random::Seed(3);
        EXPECT_TRUE(w.Module<SceneManager>().LoadSceneNow(w.settings().SceneIndex("game"), error))
            << error;
        app->Step();
    }
    Player* player() { return Level::CurrentPlayer(); }

    // The character on screen: feet, head and both hands, in pixels.
    static Box Character(const Player& p) {
        Camera* cam = Camera::main();
        const Vec3 feet = p.rb->transform().position();
        const Vec3 right = cam->transform().Right();
        Box b;
        for (Vec3 q : {feet, feet + Vec3(0, 1.4f, 0), feet + Vec3(0, 0.9f, 0) + right * 0.55f,
                       feet + Vec3(0, 0.9f, 0) - right * 0.55f}) {
            Vec3 s = cam->WorldToScreenPoint(q);
            b.Add({s.x, s.y});
        }
        return b;
    }
    // A trampoline's ring on screen, from points round its rim.
    static Box Ring(const Trampoline& t) {
        Camera* cam = Camera::main();
        const Vec3 c = t.body->transform().TransformPoint(Vec3(0, 0, 1.1f));
        Box b;
        for (int k = 0; k < 16; ++k) {
            const float a = k * math::kPi / 8;
            Vec3 s = cam->WorldToScreenPoint(c + Vec3(std::cos(a), 0, std::sin(a)) * 0.95f);
            b.Add({s.x, s.y});
        }
        return b;
    }
    // Where an element of the interface is drawn now, or an empty box when it is not.
    Box Element(const std::string& name) {
        UiModule& ui = app->world().Module<UiModule>();
        ui.Collect();
        Box b;
        for (const auto& it : ui.items())
            if (it.kind != UiModule::Item::kButton && it.component->gameObject().name == name) {
                b.Add(it.rect.ScreenMin());
                b.Add(it.rect.ScreenMax());
            }
        return b;
    }

    test::TempDir data;
    std::unique_ptr<test::HeadlessApp> app;
};

}  // namespace

// While the character bounces in place before the start, the menu's words and the tutorial hand
// stay in the sky above it and its trampoline (the first level has the hand; later ones not).
TEST(ScreenLayout, TheMenuWordsAndTheHandLeaveTheCharacterAndItsTrampolineFree) {
    for (int level : {0, 7, 19}) {
        SCOPED_TRACE(level + 1);
        LayoutRun run(level);
        Player* p = run.player();
        ASSERT_TRUE(p && p->rb);
        bool handSeen = false;
        for (int frame = 0; frame < 300; ++frame) {
            run.app->Step();
            const Box who = LayoutRun::Character(*p);
            const Box ring = LayoutRun::Ring(*Level::CurrentTower()->trampolines[0]);
            for (const char* name : {"TapToPlay", "TapToPlayShadow", "Hint", "Hand"}) {
                const Box el = run.Element(name);
                if (el.hi.x - el.lo.x < 1) continue;  // not shown (yet)
                handSeen = handSeen || std::string(name) == "Hand";
                EXPECT_FALSE(el.Overlaps(who)) << name << " " << Show(el) << " over the character "
                                               << Show(who) << " at frame " << frame;
                EXPECT_FALSE(el.Overlaps(ring))
                    << name << " " << Show(el) << " over the trampoline " << Show(ring)
                    << " at frame " << frame;
            }
        }
        EXPECT_EQ(handSeen, level == 0) << "the hand shows on the first level only";
    }
}

// Played by the bot, the combo label never covers the character, even at the height of its pop.
TEST(ScreenLayout, TheComboLabelNeverCoversTheCharacter) {
    for (int level : {0, 11}) {
        SCOPED_TRACE(level + 1);
        LayoutRun run(level);
        auto* bot = run.app->scene().CreateGameObject("AutoPlayer")->AddComponent<AutoPlayer>();
        bot->continueAfterWin = false;
        bot->onLevelEnd = [](const AutoPlayer::LevelResult&) {};
        int checked = 0;
        for (int frame = 0; frame < 60 * 90 && bot->results.empty(); ++frame) {
            run.app->Step();
            Player* p = run.player();
            if (!p || !p->isMove || !p->rb) continue;
            const Box label = run.Element("ComboText");
            if (label.hi.x - label.lo.x < 1) continue;
            const Box who = LayoutRun::Character(*p);
            ASSERT_FALSE(label.Overlaps(who)) << "label " << Show(label) << " over the character "
                                              << Show(who) << " at frame " << frame;
            ++checked;
        }
        EXPECT_GT(checked, 600);
        ASSERT_FALSE(bot->results.empty());
        EXPECT_TRUE(bot->results[0].won);
    }
}

// In the first half second of the win move NEXT LEVEL does not hide the character; then it comes.
TEST(ScreenLayout, NextLevelComesInOnlyAfterTheFirstMomentOfTheWinMove) {
    LayoutRun run(0);
    auto* bot = run.app->scene().CreateGameObject("AutoPlayer")->AddComponent<AutoPlayer>();
    bot->continueAfterWin = false;
    bot->onLevelEnd = [](const AutoPlayer::LevelResult&) {};
    for (int frame = 0; frame < 60 * 90 && M_Menu::SelectedSN00 != 2; ++frame) run.app->Step();
    ASSERT_EQ(M_Menu::SelectedSN00, 2) << "the bot won the first level";
    Player* p = run.player();
    for (int frame = 0; frame < 30; ++frame) {
        run.app->Step();
        const Box button = run.Element("NextButton");
        if (button.hi.x - button.lo.x < 1) continue;
        const Box who = LayoutRun::Character(*p);
        EXPECT_FALSE(button.Overlaps(who)) << "frame " << frame << ": NEXT LEVEL " << Show(button)
                                           << " over the character " << Show(who);
    }
    run.app->Step(1.0f / 60, 60);
    const Box button = run.Element("NextButton");
    EXPECT_GT(button.hi.x - button.lo.x, 300) << "at full size by now";
}

// On the first levels every straight drop from the start, at any angle the player turns the
// tower to, passes over a trampoline below: none is won by falling through the gaps.
TEST(ScreenLayout, TheFirstLevelsHaveATrampolineUnderEveryWayDown) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level + 1);
        LayoutRun run(level);
        Tower* tower = Level::CurrentTower();
        Player* p = run.player();
        ASSERT_TRUE(tower && p && tower->trampolines.size() > 2);
        // How far from a trampoline's line a drop still meets its jump trigger: half the
        // trigger's width and the character's radius, seen from the tower's axis.
        auto trigger = [](Trampoline& t) -> BoxCollider* {
            TowerTrigger* j = t.trampolineMesh ? t.trampolineMesh->jumpCollider.get() : nullptr;
            return j ? j->gameObject().GetComponent<BoxCollider>() : nullptr;
        };
        BoxCollider* first = trigger(*tower->trampolines[0]);
        ASSERT_TRUE(first);
        const float halfWidth = 0.5f * first->size.x;
        const Vec3 centre = first->transform().position();
        const float radius = std::hypot(centre.x, centre.z);
        const float catchDeg = std::atan2(halfWidth + 0.3f, radius) * 180.0f / math::kPi;
        auto bearing = [](const Vec3& v) { return std::atan2(v.x, v.z) * 180.0f / math::kPi; };
        const float start = bearing(centre);
        for (int a = 0; a < 360; ++a) {
            if (std::abs(std::remainder(a - start, 360.0f)) <= catchDeg) continue;
            bool caught = false;
            for (size_t k = 1; k < tower->trampolines.size() && !caught; ++k) {
                const Vec3 c = trigger(*tower->trampolines[k])->transform().position();
                caught = std::abs(std::remainder(a - bearing(c), 360.0f)) <= catchDeg;
            }
            EXPECT_TRUE(caught) << "a drop at " << a << " degrees meets no trampoline";
        }
    }
}

// A limp character that passes the finish falls into the ground below the tower and loses there
// at once, instead of sinking through empty sky.
TEST(ScreenLayout, ALimpCharacterPastTheFinishFallsIntoTheGround) {
    LayoutRun run(2);
    M_Game::I()->GameStart();
    Player* p = run.player();
    Tower* tower = Level::CurrentTower();
    ASSERT_TRUE(p && tower && tower->finishGO);
    const Vec3 finish = tower->finishGO->transform().position();
    p->transform().SetPosition(finish + Vec3(0, 1.5f, -3));
    p->rb->SetVelocity({0, -6, 0});
    p->TransitionToRagdoll(0, false);
    float lowest = 1e9f;
    int frames = 0;
    for (; frames < 120 && !p->isDead; ++frames) {
        run.app->Step();
        lowest = std::min(lowest, p->rb->transform().position().y);
    }
    EXPECT_TRUE(p->isDead);
    EXPECT_LT(frames, 45) << "lost within three quarters of a second";
    EXPECT_GT(lowest, finish.y - 5) << "into the ground just under the finish";
    EXPECT_EQ(M_Menu::SelectedSN00, 3) << "the loss screen";
}
