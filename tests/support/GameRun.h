// One run of the program on the game scene, for the whole-game tests: a data folder that may
// outlive it, the stored level number set before the scene loads, the bot in the scene.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bot/AutoPlayer.h"
#include "engine/audio/AudioModule.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/run/Random.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "support/HeadlessApp.h"

namespace zel::test {

class GameRun {
public:
    explicit GameRun(const std::filesystem::path& data, int storedLevel = -1, uint32_t seed = 1) {
        WorldOptions o;
        o.dataDir = data;
        app = std::make_unique<HeadlessApp>(o);
        World& w = app->world();
        std::string error;
        EXPECT_TRUE(SceneManager::LoadProjectSettings(w, error)) << error;
        w.Module<AudioModule>().UseNullBackend();
        w.Module<Input>();
        if (storedLevel >= 0) w.Module<Prefs>().store().SetInt("LevelNumber", storedLevel);
        Random::Seed(seed);
        EXPECT_TRUE(w.Module<SceneManager>().LoadSceneNow(w.settings().SceneIndex("game"), error))
            << error;
    }

    AutoPlayer& AddBot() {
        bot = app->scene().CreateGameObject("AutoPlayer")->AddComponent<AutoPlayer>();
        bot->onLevelEnd = [](const AutoPlayer::LevelResult&) {};
        return *bot;
    }
    Level& level() { return *M_Level::I()->currentLevel; }
    Player* player() { return level().currentPlayer.get(); }
    // Steps until `done` holds or `seconds` of game time have passed; true when it held.
    template <class F>
    bool RunUntil(F done, float seconds) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) app->Step();
        return done();
    }

    std::unique_ptr<HeadlessApp> app;
    AutoPlayer* bot = nullptr;
};

}  // namespace zel::test
