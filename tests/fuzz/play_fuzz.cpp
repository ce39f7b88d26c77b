// A replay played into the game scene: a fuzzed replay that reads (as it is, or with a valid
// closing check line) starts the shipped game scene from its seed and stored level, and its
// events and frame times drive up to kFrames frames of the real game in place of a finger.
// However hostile the drags and frame times, the character and the tower stay finite.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioModule.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/run/Random.h"
#include "game/Level.h"
#include "player/Player.h"
#include "tests/fuzz/FuzzWorld.h"
#include "tower/Tower.h"

using namespace zel;

namespace {

constexpr long kFrames = 300;

World& GameWorld() {
    static World* world = [] {
        World& w = fuzz::TheWorld();
        std::string error;
        fuzz::Require(SceneManager::LoadProjectSettings(w, error));
        w.Module<AudioModule>().UseNullBackend();
        w.Module<Input>().SetDevicesEnabled(false);
        return &w;
    }();
    return *world;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    InputRecording rec;
    std::string error;
    if (!rec.Parse(text, "fuzz.replay", error)) {
        const size_t check = text.rfind("\n{\"check\":");
        rec = InputRecording{};
        if (!rec.Parse(InputRecording::WithCheckLine(
                           check == std::string::npos ? text : text.substr(0, check + 1)),
                       "fuzz.replay", error))
            return 0;
    }
    World& w = GameWorld();
    if (rec.screenWidth > 0 && rec.screenHeight > 0)
        Screen::SetSize(rec.screenWidth, rec.screenHeight);
    if (auto it = rec.prefs.find("LevelNumber"); it != rec.prefs.end())
        w.Module<Prefs>().store().SetInt("LevelNumber", it->second);
    Random::Seed(rec.hasSeed ? rec.seed : 1);
    fuzz::Require(w.Module<SceneManager>().LoadSceneNow(w.settings().SceneIndex("game"), error));
    Input& input = w.Module<Input>();
    size_t cursor = 0;
    for (long f = 1; f <= std::min(rec.frames, kFrames); ++f) {
        rec.Feed(input, f, cursor);
        w.Frame(rec.FrameSeconds(f));
        Tower* tower = Level::CurrentTower();
        Player* p = Level::CurrentPlayer();
        if (tower) fuzz::Require(Finite(tower->transform().eulerAngles()));
        if (p && p->rb) fuzz::Require(Finite(p->rb->transform().position()));
    }
    return 0;
}
