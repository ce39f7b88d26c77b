// The sounds of a level as the bot plays it through the real scene: every landing bounces at the
// combo's pitch, fast take-offs whoosh, stuns hit, the win sounds once; with the sound switch off
// nothing sounds at all.
#include <gtest/gtest.h>

#include <string>

#include "bot/AutoPlayer.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/run/Random.h"
#include "game/Level.h"
#include "game/M_Audio.h"
#include "player/Player.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

struct LevelSounds {
    AutoPlayer::LevelResult result;
    int landings = 0, landingPitchMisses = 0, whooshes = 0, slowWhooshes = 0, stuns = 0, wins = 0;
    int clicks = 0, total = 0;
};

// Plays the first level with the bot, the sound switch stored as `audio`, and sorts what the
// recorder heard by clip, checking each landing's pitch against the combo of that frame.
LevelSounds PlayFirstLevel(int audio) {
    LevelSounds out;
    test::TempDir data;
    WorldOptions o;
    o.dataDir = data.path();
    test::HeadlessApp app(o);
    World& w = app.world();
    std::string error;
    EXPECT_TRUE(SceneManager::LoadProjectSettings(w, error)) << error;
    NullAudioBackend& rec = w.Module<AudioModule>().UseNullBackend();
    w.Module<Input>();
    w.Module<Prefs>().store().SetInt("AUDIO", audio);
    Random::Seed(1);
    EXPECT_TRUE(w.Module<SceneManager>().LoadSceneNow(w.settings().SceneIndex("game"), error))
        << error;
    AutoPlayer* bot = app.scene().CreateGameObject("AutoPlayer")->AddComponent<AutoPlayer>();
    bot->onLevelEnd = [](const AutoPlayer::LevelResult&) {};
    bot->continueAfterWin = false;
    bot->retryAfterLoss = false;
    size_t seen = 0;
    for (int i = 0; i < 150 * 60 && bot->results.empty(); ++i) {
        app.Step();
        Player* p = Level::CurrentPlayer();
        for (; seen < rec.plays().size(); ++seen) {
            const auto& play = rec.plays()[seen];
            const int combo = p ? p->jumpComboCount : 0;
            if (play.clip == "audio/land.wav") {
                // The bot counts from the start button; the character bounces in the menu too.
                if (!p || !p->isMove) continue;
                ++out.landings;
                if (play.pitch != M_Audio::LandingPitch(combo)) ++out.landingPitchMisses;
            } else if (play.clip == "audio/whoosh.wav") {
                ++out.whooshes;
                if (combo < 3) ++out.slowWhooshes;
            } else if (play.clip == "audio/stun.wav") {
                ++out.stuns;
            } else if (play.clip == "audio/win.wav") {
                ++out.wins;
            } else if (play.clip.find("click") != std::string::npos) {
                ++out.clicks;
            }
        }
    }
    out.total = static_cast<int>(rec.plays().size());
    EXPECT_EQ(bot->results.size(), 1u) << "the bot did not finish the level";
    if (!bot->results.empty()) out.result = bot->results[0];
    return out;
}

}  // namespace

TEST(PlaySounds, EveryLandingBouncesAtTheCombosPitchAndTheSwitchSilencesAll) {
    const LevelSounds on = PlayFirstLevel(1);
    ASSERT_TRUE(on.result.won) << AutoPlayer::Describe(on.result);
    EXPECT_GT(on.result.landings, 3);
    EXPECT_EQ(on.landings, on.result.landings) << "one bounce per landing";
    EXPECT_EQ(on.landingPitchMisses, 0);
    if (on.result.bestCombo >= 4) {
        EXPECT_GT(on.whooshes, 0) << "take-offs at combo 3 and up";
    }
    EXPECT_EQ(on.slowWhooshes, 0) << "no whoosh below combo 3";
    EXPECT_GE(on.stuns, on.result.stuns);
    EXPECT_EQ(on.wins, 1);
    EXPECT_GT(on.clicks, 0) << "the start button clicks";

    const LevelSounds off = PlayFirstLevel(0);
    ASSERT_TRUE(off.result.won) << AutoPlayer::Describe(off.result);
    EXPECT_GT(off.result.landings, 3);
    EXPECT_EQ(off.total, 0) << "the sound switch governs every sound";
}

// The landing's pitch climbs a scale with the combo and stays at its top.
TEST(PlaySounds, LandingPitchClimbsWithTheCombo) {
    float last = 0;
    for (int combo = 1; combo <= 11; ++combo) {
        EXPECT_GT(M_Audio::LandingPitch(combo), last) << combo;
        last = M_Audio::LandingPitch(combo);
    }
    EXPECT_FLOAT_EQ(M_Audio::LandingPitch(0), 1.0f);
    EXPECT_FLOAT_EQ(M_Audio::LandingPitch(1), 1.0f);
    EXPECT_NEAR(M_Audio::LandingPitch(8), 2.0f, 1e-5f);  // an octave up
    EXPECT_FLOAT_EQ(M_Audio::LandingPitch(40), last);
    EXPECT_LE(last, AudioBackend::kMaxPitch);
}
