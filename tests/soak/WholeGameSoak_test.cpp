// Long bot runs through the whole game on several seeds: every level ends, won or lost, within
// a bound on game time. A character stuck for good (a landing that never ends, a limp body at
// rest where no zone reaches it) fails here with where it lies.
#include <gtest/gtest.h>

#include <sstream>

#include "bot/AutoPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "player/Player.h"
#include "support/GameRun.h"
#include "tower/Trampoline.h"

using namespace zel;

namespace {

// Game seconds from one level's end (or the start) to the next: the bot's longest level takes
// about a minute, the menu and end screens a few seconds.
constexpr float kLevelBound = 150.0f;
// Frames per seed: about 28 minutes of play, 50 to 60 levels.
constexpr long kFrames = 100000;

class Soak : public testing::TestWithParam<uint32_t> {};

TEST_P(Soak, EveryLevelEndsWithinTheBound) {
    test::TempDir data;
    test::GameRun run(data.path(), -1, GetParam());
    AutoPlayer& bot = run.AddBot();
    World& w = run.app->world();
    float lastEnd = 0;
    size_t ended = 0;
    for (long f = 0; f < kFrames; ++f) {
        run.app->Step();
        if (bot.results.size() != ended) {
            ended = bot.results.size();
            lastEnd = w.time.time;
            continue;
        }
        if (w.time.time - lastEnd <= kLevelBound) continue;
        std::ostringstream what;
        what << "level " << ended + 1 << " has not ended " << kLevelBound
             << " s after the last one (frame " << f << ")";
        if (Player* p = run.player(); p && p->rb) {
            const Vec3 at = p->rb->transform().position();
            what << ": the character is at (" << at.x << ", " << at.y << ", " << at.z << ")"
                 << (p->isRagdoll ? " as a ragdoll" : "") << (p->isJumping ? ", landing" : "")
                 << (p->isFalling ? ", stunned" : "") << (p->isMove ? "" : ", not moving");
            if (Trampoline* t = p->currentTrampoline.get()) what << ", on " << t->gameObject().name;
        }
        FAIL() << what.str();
    }
    EXPECT_GT(ended, 20u) << "the bot plays on";
}

// 505 lay limp beside a trampoline's spring from level 56 on; the others are ordinary runs.
INSTANTIATE_TEST_SUITE_P(Seeds, Soak, testing::Values(505u, 1u, 2u, 3u, 17u, 2024u));

}  // namespace
