// The whole game, headless, through the real scene and injected input: the bot plays every
// level from a fresh start and wins it, progress survives a restart of the program, and the
// same seed and replay reach the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "bot/AutoPlayer.h"
#include "bot/StateHash.h"
#include "engine/audio/AudioModule.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/run/Random.h"
#include "engine/ui/Label.h"
#include "game/Level.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "game/M_Prefabs.h"
#include "player/Player.h"
#include "support/GameRun.h"
#include "support/HeadlessApp.h"
#include "tower/Obstacle.h"
#include "tower/Tower.h"

using namespace zel;

using test::GameRun;

namespace {

constexpr float kLevelTimeLimit = 150.0f;  // game seconds a level may take the bot

// The template a level's tower was made from: its root keeps the template's name.
std::string TowerName(GameRun& run) {
    const std::string& n = run.level().currentTower->gameObject().name;
    return n.substr(0, n.find('('));
}

std::string Story(const AutoPlayer::LevelResult& r) {
    return AutoPlayer::Describe(r);
}

// Every tower template, played by the bot from a fresh start, is won within the time limit.
TEST(WholeGame, EveryLevelIsWinnable) {
    test::TempDir probe;
    int count = 0;
    {
        GameRun run(probe.path());
        count = static_cast<int>(M_Prefabs::I()->TowerPrefabs.size());
    }
    ASSERT_GE(count, 50);
    for (int n = 0; n < count; ++n) {
        test::TempDir data;
        GameRun run(data.path(), n);
        AutoPlayer& bot = run.AddBot();
        bot.continueAfterWin = false;
        bot.retryAfterLoss = false;
        const bool ended = run.RunUntil([&] { return !bot.results.empty(); }, kLevelTimeLimit);
        if (!ended) {
            Player* p = run.player();
            std::ostringstream what;
            what << "level " << n + 1 << " not finished in " << kLevelTimeLimit << " s";
            if (p && p->rb)
                what << ": the character is at height " << p->rb->transform().position().y
                     << (p->isRagdoll ? " as a ragdoll" : "") << (p->isMove ? "" : ", not moving");
            ADD_FAILURE() << what.str();
            continue;
        }
        EXPECT_TRUE(bot.results[0].won) << Story(bot.results[0]);
        EXPECT_EQ(bot.results[0].level, n + 1);
    }
}

// First start to the second level and back through a restart of the program.
// The camera keeps the whole character on screen while it plays, with its head below the level
// badge, and shows the next trampoline's drop below its feet (short and long towers).
TEST(WholeGame, TheCameraKeepsTheCharacterInViewBelowTheBadge) {
    constexpr float kBadgeBottom = 1.0f - 80.0f / 960.0f;  // viewport height of the badge's foot
    for (int n : {0, 9, 19}) {
        SCOPED_TRACE(n + 1);
        test::TempDir data;
        GameRun run(data.path(), n);
        AutoPlayer& bot = run.AddBot();
        bot.continueAfterWin = false;
        int frames = 0;
        float highest = 0, lowest = 1;
        for (int i = 0; i < int(kLevelTimeLimit * 60) && bot.results.empty(); ++i) {
            run.app->Step();
            Player* p = run.player();
            Camera* cam = Camera::main();
            if (!p || !p->isMove || p->isRagdoll || !p->rb || !cam) continue;
            const Vec3 feet = p->rb->transform().position();
            const Vec3 head = cam->WorldToViewportPoint(feet + Vec3(0, 1.35f, 0));
            const Vec3 foot = cam->WorldToViewportPoint(feet);
            highest = std::max(highest, head.y);
            lowest = std::min(lowest, foot.y);
            EXPECT_GT(head.x, 0.1f);
            EXPECT_LT(head.x, 0.9f);
            ++frames;
        }
        EXPECT_GT(frames, 300);
        EXPECT_LT(highest, kBadgeBottom) << "the head went under the level badge";
        EXPECT_GT(lowest, 0.12f) << "the feet went near the bottom edge";
    }
}

// A limp character thrown clear of the tower falls past every finish and loses the level.
TEST(WholeGame, ALimpCharacterFallingPastTheTowerLosesTheLevel) {
    test::TempDir data;
    GameRun run(data.path());
    ASSERT_TRUE(run.RunUntil([&] { return run.player() != nullptr; }, 1));
    M_Game::I()->GameStart();
    Player* p = run.player();
    ASSERT_TRUE(p->isMove);
    p->transform().SetPosition({25, 2, -25});
    p->rb->SetVelocity({0, -5, 0});
    p->TransitionToRagdoll(0, false);
    EXPECT_TRUE(run.RunUntil([&] { return p->isDead; }, 6)) << "fell for six seconds";
    EXPECT_FALSE(p->isMove);
}

TEST(WholeGame, FirstStartToTheNextLevelAndARestart) {
    test::TempDir data;
    {
        GameRun run(data.path());
        run.app->Step();
        ASSERT_FALSE(M_Level::I()->levelTexts.empty());
        EXPECT_EQ(M_Level::I()->levelTexts[0]->text, "Level 1");
        EXPECT_EQ(M_Menu::SelectedSN00, 0) << "the main menu shows first";
        EXPECT_EQ(M_Level::I()->LevelNumber(), 0);
        EXPECT_EQ(TowerName(run), "Level_01");
        AutoPlayer& bot = run.AddBot();
        bot.continueAfterWin = true;
        Player* first = run.player();
        ASSERT_TRUE(first);
        ASSERT_TRUE(run.RunUntil([&] { return first->isMove; }, 5)) << "the bot taps start";
        ASSERT_TRUE(run.RunUntil([&] { return first->jumpComboCount >= 2; }, 30))
            << "landings on new trampolines raise the combo";
        ASSERT_TRUE(run.RunUntil([&] { return !bot.results.empty(); }, kLevelTimeLimit));
        EXPECT_TRUE(bot.results[0].won) << Story(bot.results[0]);
        EXPECT_EQ(M_Menu::SelectedSN00, 2) << "the win screen shows";
        ASSERT_TRUE(run.RunUntil([&] { return M_Level::I()->LevelNumber() == 1; }, 5))
            << "the bot taps next level";
        run.app->Step(1.0f / 60.0f, 2);
        EXPECT_EQ(TowerName(run), "Level_02");
    }
    // The program starts again on the same data: level 2 with tower template 1.
    GameRun again(data.path());
    again.app->Step();
    EXPECT_EQ(M_Level::I()->LevelNumber(), 1);
    EXPECT_EQ(M_Level::I()->levelTexts[0]->text, "Level 2");
    EXPECT_EQ(TowerName(again), "Level_02");
}

// A finger that turns the tower so that a bar comes under the falling character stuns it: the
// character goes limp and the combo is cleared.
TEST(WholeGame, ABarUnderTheFallingCharacterStunsIt) {
    test::TempDir data;
    GameRun run(data.path(), 8);  // level 9: bars between the trampolines
    AutoPlayer& bot = run.AddBot();
    run.app->Step();
    Player* p = run.player();
    ASSERT_TRUE(p);
    ASSERT_TRUE(run.RunUntil([&] { return p->isMove; }, 5));
    bot.SetEnabled(false);  // from here on the test's own finger plays, badly
    Tower* tower = run.level().currentTower.get();
    ASSERT_FALSE(tower->obstacles.empty());
    GameObject* bar = tower->obstacles[0]->body.get();
    Input& input = run.app->world().Module<Input>();
    Vec2 finger{270, 400};
    input.InjectPointerUp(finger);
    run.app->Step();
    input.InjectPointerDown(finger);
    auto angle = [](const Vec3& v) { return std::atan2(v.x, v.z) * 180.0f / math::kPi; };
    int comboBefore = 0;
    const bool stunned = run.RunUntil(
        [&] {
            if (p->isFalling) return true;
            comboBefore = p->jumpComboCount;
            const bool above = p->rb->transform().position().y > bar->transform().position().y;
            if (!p->isJumping && !tower->isAdjusting && above) {
                float turn =
                    angle(p->rb->transform().position()) - angle(bar->transform().position());
                turn = std::remainder(turn, 360.0f);
                float dx =
                    std::clamp(Tower::DragForTurn(-turn, 540.0f, 1.0f / 60.0f), -40.0f, 40.0f);
                if (finger.x + dx < 40 || finger.x + dx > 500) {
                    input.InjectPointerUp(finger);
                    finger.x = dx > 0 ? 60.0f : 480.0f;
                    input.InjectPointerDown(finger);
                } else {
                    finger.x += dx;
                    input.InjectPointerMove(finger);
                }
            }
            return false;
        },
        30);
    ASSERT_TRUE(stunned) << "the bar never reached the character";
    run.app->Step(1.0f / 60.0f, 2);
    EXPECT_TRUE(p->isRagdoll);
    EXPECT_EQ(p->jumpComboCount, 0) << "a stun clears the combo of " << comboBefore;
}

// A run recorded with the bot and replayed twice without it reaches the same state each time.
TEST(WholeGame, SameSeedAndReplayGiveTheSameStateHash) {
    constexpr long kFrames = 1500;
    InputRecording recording;
    uint64_t recorded = 0;
    {
        test::TempDir data;
        GameRun run(data.path(), -1, 77);
        recording.Attach(run.app->world());
        run.AddBot();
        for (long f = 1; f <= kFrames; ++f) {
            recording.NoteFrame(f, 1.0f / 60.0f);
            run.app->Step();
        }
        recorded = GameStateHash(run.app->world());
        ASSERT_FALSE(recording.events.empty()) << "the bot played through the input";
    }
    for (int replay = 0; replay < 2; ++replay) {
        test::TempDir data;
        GameRun run(data.path(), -1, 77);
        Input& input = run.app->world().Module<Input>();
        input.SetDevicesEnabled(false);
        size_t cursor = 0;
        for (long f = 1; f <= kFrames; ++f) {
            recording.Feed(input, f, cursor);
            run.app->Step(recording.FrameSeconds(f));
        }
        EXPECT_EQ(GameStateHash(run.app->world()), recorded) << "replay " << replay;
    }
}

}  // namespace
