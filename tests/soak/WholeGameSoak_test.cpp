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
struct Run {
    uint32_t seed;
    long frames;  // 100,000: about 28 minutes of play, 50 to 60 levels
};

class Soak : public testing::TestWithParam<Run> {};

TEST_P(Soak, EveryLevelEndsWithinTheBound) {
    test::TempDir data;
    test::GameRun run(data.path(), -1, GetParam().seed);
    AutoPlayer& bot = run.AddBot();
    World& w = run.app->world();
    float lastEnd = 0;
    size_t ended = 0;
    for (long f = 0; f < GetParam().frames; ++f) {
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

// Seed 110 came to rest limp on a trampoline's ring beside its spring, landing for ever, on
// level 116; the others are ordinary runs.
INSTANTIATE_TEST_SUITE_P(Seeds, Soak,
                         testing::Values(Run{110, 200000}, Run{1, 100000}, Run{2, 100000},
                                         Run{3, 100000}, Run{17, 100000}, Run{505, 100000}),
                         [](const testing::TestParamInfo<Run>& i) {
                             return "seed" + std::to_string(i.param.seed);
                         });

}  // namespace
