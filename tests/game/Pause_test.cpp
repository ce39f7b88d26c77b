// Pausing a running level: the pause button, Escape or Back, and the window losing focus stop
// the simulation and the tweens behind a panel that resumes or goes to the main menu.
#include <gtest/gtest.h>

#include "GameScene.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "game/PauseMenu.h"
#include "player/Player.h"
#include "tower/Tower.h"

using namespace zel;
using test::GameScene;

namespace {

// Plays the real game scene through its buttons and injected input, and reads the pause back from
// the time scale, the panel and the list of shown screens. The two lists are what Shown() must
// return in the main menu and during play. StartAndLand brings a level to a moment when both
// character and tower are moving, and ExpectFrozen then steps the app and demands that neither has
// changed. That order matters, because a freeze check on a level at rest would pass without any
// pause.
const std::vector<int> kMenu{0, 4, 5, 6}, kPlaying{1, 6};

// Started and run until the character lands, when the tower's centring turn is under way.
Player* StartAndLand(GameScene& g) {
    g.app.Step();
    g.Tap("StartButton");
    Player* p = Level::CurrentPlayer();
    // The step limit turns a character that never lands into a failed expectation instead of an
    // endless loop. A missing player ends both loops at once and comes back as null, so callers
    // assert on the result.
    for (int i = 0; i < 600 && p && !p->isJumping; ++i) g.app.Step();
    EXPECT_TRUE(p && p->isJumping) << "no landing";
    for (int i = 0; i < 60 && p && p->isJumping; ++i) g.app.Step();  // off again, rising
    return p;
}

// Nothing of the level moves while paused.
void ExpectFrozen(GameScene& g, Player& p) {
    Tower* tower = Level::CurrentTower();
    ASSERT_TRUE(tower);
    const Vec3 pos = p.rb->transform().position();
    const Quat turn = tower->transform().rotation();
    const float t = g.app.world().time.time;
    // 45 steps of 1/60 s would be 0.75 s of play. The comparisons are exact because a paused level
    // may not drift even slightly.
    g.app.Step(1.0f / 60.0f, 45);
    EXPECT_EQ(p.rb->transform().position(), pos);
    EXPECT_EQ(tower->transform().rotation(), turn);
    EXPECT_EQ(g.app.world().time.time, t);
}

}  // namespace

TEST(Pause, TheButtonStopsTimeAndResumeGoesOn) {
    GameScene g;
    Player* p = StartAndLand(g);
    ASSERT_TRUE(p);
    g.Tap("PauseButton");
    EXPECT_TRUE(g.Find("PausePanel").activeSelf());
    EXPECT_EQ(g.app.world().time.timeScale, 0.0f);
    ExpectFrozen(g, *p);
    EXPECT_EQ(g.Shown(), kPlaying) << "the screens stay as they are";

    // Read after the freeze check and before the resume, so the difference ten steps later can
    // only come from play going on.
    const Vec3 before = p->rb->transform().position();
    g.Tap("ResumeButton");
    EXPECT_FALSE(g.Find("PausePanel").activeSelf());
    EXPECT_EQ(g.app.world().time.timeScale, 1.0f);
    g.app.Step(1.0f / 60.0f, 10);
    EXPECT_NE(p->rb->transform().position(), before);
}

TEST(Pause, EscapeBackAndLosingFocusPauseOnlyARunningLevel) {
    GameScene g;
    Input& input = g.app.world().Module<Input>();
    g.app.Step();
    // Pressed before any level has started, so it must leave both the time scale and the menu
    // screens alone.
    input.InjectKeyDown(key::kEscape);
    g.app.Step(1.0f / 60.0f, 2);
    EXPECT_EQ(g.app.world().time.timeScale, 1.0f) << "nothing to pause in the main menu";
    EXPECT_EQ(g.Shown(), kMenu);

    Player* p = StartAndLand(g);
    ASSERT_TRUE(p);
    auto* pause = g.Find("InGame").GetComponent<PauseMenu>();
    const struct {
        KeyCode pauseKey;
        bool focus;
    } cases[] = {{key::kEscape, false}, {key::kBack, false}, {key::kUnknown, true}};
    // The cases share one running level, so each has to end resumed or the next would start from a
    // paused game. kUnknown is never injected; it fills the key column of the focus case.
    for (const auto& c : cases) {
        if (c.focus)
            input.InjectFocusLost();
        else
            input.InjectKeyDown(c.pauseKey);
        g.app.Step();
        EXPECT_TRUE(pause->isPaused()) << c.pauseKey;
        ExpectFrozen(g, *p);
        input.InjectKeyDown(key::kEscape);  // Escape (Back) again resumes
        g.app.Step();
        EXPECT_FALSE(pause->isPaused()) << c.pauseKey;
        EXPECT_EQ(g.app.world().time.timeScale, 1.0f);
    }
}

TEST(Pause, MainMenuFromThePauseKeepsTheLevelAndStartsTimeAgain) {
    GameScene g([] { Prefs::SetInt("LevelNumber", 3); });
    Player* p = StartAndLand(g);
    ASSERT_TRUE(p);
    g.Tap("PauseButton");
    g.Tap("MenuButton");
    g.app.Step();
    EXPECT_EQ(g.Shown(), kMenu);
    EXPECT_EQ(g.app.world().time.timeScale, 1.0f);
    EXPECT_EQ(M_Level::I()->LevelNumber(), 3);
    // The old pointer is compared as an address and not read, as its character has been replaced
    // by now.
    EXPECT_NE(Level::CurrentPlayer(), p) << "the level is built again, ready to start";
    EXPECT_FALSE(g.Find("PausePanel").activeSelf());
}
