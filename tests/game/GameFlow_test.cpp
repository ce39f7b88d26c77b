// The game scene as a player meets it: the screens of every phase driven by taps on the real
// buttons, the stored keys of a first start, a damaged store and a reset, and what reaches the
// analytics services.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <random>

#include "GameScene.h"
#include "camera/CameraParent.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformEvents.h"
#include "game/Level.h"
#include "game/LevelInfoUI.h"
#include "game/M_Audio.h"
#include "game/M_Game.h"
#include "game/M_Gold.h"
#include "game/M_Level.h"
#include "game/M_Settings.h"
#include "player/Player.h"
#include "tower/Tower.h"

using namespace zel;
using test::GameScene;

namespace {

// Slot numbers in the menu's screen table, in the sibling order that Shown() returns. The vectors
// are compared whole, so the right screens in the wrong order fail too.
const std::vector<int> kMenu{0, 4, 5, 6}, kPlaying{1, 6}, kWon{2, 4, 6}, kLost{3, 4, 6};

// Find also returns switched-off objects, so the win and lose labels can be read while their
// screens are hidden. The label's name goes into the failure message to tell the three apart.
void ExpectLevelLabels(GameScene& g, const std::string& text) {
    for (const char* l : {"LevelText", "WinLevel", "LoseLevel"}) EXPECT_EQ(g.TextOf(l), text) << l;
}

}  // namespace

TEST(GameFlow, FirstStartStoresTheDefaultsAndShowsTheMainMenu) {
    GameScene g;
    g.app.Step();
    EXPECT_EQ(g.Shown(), kMenu);
    // The fallback of -1 is none of the defaults, so a key that was never written fails here
    // instead of passing as 0.
    EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), 0);
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 0);
    EXPECT_EQ(Prefs::GetInt("AUDIO", -1), 1);
    ExpectLevelLabels(g, "Level 1");
    EXPECT_EQ(g.TextOf("Gold"), "0");
    EXPECT_TRUE(g.Find("SoundOn").activeSelf());
    EXPECT_FALSE(g.Find("SoundOff").activeSelf());
    EXPECT_FALSE(g.Find("SettingsPanel").activeSelf());
    EXPECT_EQ(Application::targetFrameRate(), 60);
}

// Goes round twice, once through a win and once through a loss. Between an event and its check no
// frame is stepped, so the screens have to change within the GameComplete or GameFail call itself.
TEST(GameFlow, EveryEventShowsItsScreensInSlotOrder) {
    GameScene g;
    g.app.Step();
    g.Tap("StartButton");
    EXPECT_EQ(g.Shown(), kPlaying);
    M_Game::I()->GameComplete();  // as the finish zone does
    EXPECT_EQ(g.Shown(), kWon);
    g.Tap("NextButton");
    EXPECT_EQ(g.Shown(), kMenu);
    // The stored number counts from 0 and the label from 1: winning level 0 stores 1 and shows
    // "Level 2".
    EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), 1);
    ExpectLevelLabels(g, "Level 2");

    g.Tap("Hand");  // the tutorial hand starts the level too
    EXPECT_EQ(g.Shown(), kPlaying);
    M_Game::I()->GameFail();  // as the fail zone does
    EXPECT_EQ(g.Shown(), kLost);
    g.Tap("RetryButton");
    EXPECT_EQ(g.Shown(), kMenu);
    EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), 1) << "a retry keeps the level";
}

// The recorder keeps the calls of all services in one list, so comparing that list checks their
// order across services and also catches a call too many.
TEST(GameFlow, AnalyticsGetTheLevelOfEachStartAndFinishAndNothingForALoss) {
    GameScene g;
    g.app.Step();
    using nlohmann::json;
    EXPECT_EQ(g.calls->Of("game-analytics"),
              (std::vector<json>{{{"service", "game-analytics"}, {"call", "initialize"}}}));
    // Drops what was recorded at start-up, so the list compared below begins with the tap on the
    // start button.
    g.calls->calls.clear();

    g.Tap("StartButton");
    M_Game::I()->GameComplete();
    g.Tap("NextButton");
    const std::vector<json> won{
        {{"service", "publisher-analytics"}, {"call", "game-started"}, {"level", "0"}},
        {{"service", "game-analytics"},
         {"call", "progression"},
         {"status", "start"},
         {"progression", "Level_0"}},
        {{"service", "publisher-analytics"},
         {"call", "game-finished"},
         {"levelCompleted", true},
         {"score", 0.0},
         {"level", "0"},
         {"extra", nullptr}},
        // After the next-level step, so it names the level just completed.
        {{"service", "game-analytics"},
         {"call", "progression"},
         {"status", "complete"},
         {"progression", "Level_0"}},
    };
    EXPECT_EQ(g.calls->calls, won);

    g.calls->calls.clear();
    g.Tap("StartButton");
    // The second start sends its own events; clearing again leaves only what the loss and the
    // retry would add.
    g.calls->calls.clear();
    M_Game::I()->GameFail();
    g.Tap("RetryButton");
    EXPECT_TRUE(g.calls->calls.empty()) << json(g.calls->calls).dump();
}

TEST(GameFlow, SettingsPanelSwitchesTheSoundAndOpensTheLinks) {
    GameScene g;
    g.app.Step();
    g.Tap("SettingsButton");
    ASSERT_TRUE(g.Find("SettingsPanel").activeSelf());
    // The recorder has run since before the scene loaded, so this also says that nothing else has
    // played up to here.
    EXPECT_EQ(g.sounds->plays().size(), 1u) << "the settings button clicks";

    g.Tap("SoundButton");
    EXPECT_EQ(Prefs::GetInt("AUDIO", -1), 0);
    EXPECT_FALSE(g.Find("SoundOn").activeSelf());
    EXPECT_TRUE(g.Find("SoundOff").activeSelf());

    // With the sound off a click plays nothing and leaves the random numbers alone.
    size_t played = g.sounds->plays().size();
    // A copy of the whole generator state. Comparing it after the taps shows even a single number
    // drawn, which a check of the played sounds could not.
    std::mt19937 before = Random::Engine();
    g.Tap("RateButton");
    g.Tap("SupportButton");
    EXPECT_EQ(g.sounds->plays().size(), played);
    EXPECT_TRUE(Random::Engine() == before);

    // Opened links are kept in the order of the taps: rate first, support second.
    const auto& urls = g.app.world().Module<Application>().openedURLs();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "https://play.google.com/store/apps/details?id=com.zelvora.game");
    // The fixed parts are written out already escaped, while the device's id goes through the same
    // escaping as in the game, so the test holds whatever id the machine gives.
    EXPECT_EQ(
        urls[1],
        "mailto:support@zelvora.example?subject=Zelvora%21%20Support&body=User%20ID%20%3a%20" +
            M_Menu::MyEscapeURL(Application::deviceUniqueIdentifier()) +
            "%0a%0a%0a%20Type%20your%20message%20here%3a%20");

    g.Tap("SoundButton");
    EXPECT_EQ(Prefs::GetInt("AUDIO", -1), 1);
    EXPECT_TRUE(g.Find("SoundOn").activeSelf());
    // Counted from the value read after the sound went off, so the two silent taps and this one
    // together add exactly one play.
    ASSERT_EQ(g.sounds->plays().size(), played + 1) << "the switch clicks once sound is on again";
    const std::string& clip = g.sounds->plays().back().clip;
    EXPECT_TRUE(clip.find("click") != std::string::npos) << clip;

    g.Tap("Close");
    EXPECT_FALSE(g.Find("SettingsPanel").activeSelf());
    g.Tap("SettingsButton");
    // Half way across and a twentieth of the height up from the lower edge. Tap insists that the
    // named button itself takes the press, so the point must lie clear of the card.
    g.Tap("Backdrop", {0.5f, 0.05f});
    EXPECT_FALSE(g.Find("SettingsPanel").activeSelf()) << "a tap beside the card closes it";
    EXPECT_EQ(g.Shown(), kMenu) << "and does not start the level";
}

TEST(GameFlow, ResetAsksThenWipesEverythingAndStartsTheFirstSceneAgain) {
    GameScene g([] {
        Prefs::SetInt("LevelNumber", 7);
        Prefs::SetInt("TotalGold", 250);
        Prefs::SetInt("AUDIO", 0);
        // A key outside the three defaults. A reset that only wrote the known keys back to their
        // defaults would leave it behind.
        Prefs::SetInt("SomethingElse", 3);
    });
    g.app.Step();
    ExpectLevelLabels(g, "Level 8");
    EXPECT_EQ(g.TextOf("Gold"), "250");
    // The old managers go with their scene, so these pointers are only compared later and must not
    // be read after the reset.
    M_Menu* oldMenu = M_Menu::I();
    M_Level* oldLevel = M_Level::I();

    g.Tap("SettingsButton");
    // "Reset all" asks first; cancelling keeps everything.
    g.Tap("ResetButton");
    EXPECT_TRUE(g.Find("ResetConfirm").activeInHierarchy());
    EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), 7);
    g.Tap("CancelResetButton");
    EXPECT_FALSE(g.Find("ResetConfirm").activeInHierarchy());
    EXPECT_EQ(Prefs::GetInt("SomethingElse", -1), 3);
    g.Tap("ResetButton");
    g.Tap("ConfirmResetButton");
    // The tap's frame ended with the new scene: its managers have stored the defaults again.
    EXPECT_FALSE(Prefs::HasKey("SomethingElse"));
    EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), 0);
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 0);
    EXPECT_EQ(Prefs::GetInt("AUDIO", -1), 1);
    // The selection is static and survives until the new game controller's first frame.
    EXPECT_EQ(M_Menu::SelectedSN00, 0);
    // The third slot of the main menu's selection 0, 4, 5, 6.
    EXPECT_EQ(M_Menu::SelectedSN02, 5);

    g.app.Step();
    EXPECT_NE(M_Menu::I(), oldMenu);
    EXPECT_NE(M_Level::I(), oldLevel);
    // The static instance has to be the component found in the new scene, not just something other
    // than the old one.
    EXPECT_EQ(M_Menu::I(), &g.Find("M_Menu").GetComponent<M_Menu>()[0]);
    EXPECT_EQ(g.Shown(), kMenu);
    ExpectLevelLabels(g, "Level 1");
    EXPECT_EQ(g.TextOf("Gold"), "0");
    EXPECT_TRUE(g.Find("SoundOn").activeSelf());
    EXPECT_FALSE(g.Find("SettingsPanel").activeSelf());
}

// Each case gets its own world, and then a whole level is won on it to see that the odd value can
// also be counted on from. Level -3 is stored back as 0, and INT_MAX stays as it is although its
// label, one higher, no longer fits an int.
TEST(GameFlow, StoredValuesFromOtherVersionsReadSafely) {
    struct Case {
        int level, audio;
        std::string label;
        int storedLevel, storedAudio;
    };
    const Case cases[] = {
        {-3, 2, "Level 1", 0, 0},  // a negative level reads as the first; 2 reads as sound off
        {INT_MAX, 1, "Level 2147483648", INT_MAX, 1},
    };
    for (const Case& c : cases) {
        GameScene g([&] {
            Prefs::SetInt("LevelNumber", c.level);
            Prefs::SetInt("AUDIO", c.audio);
        });
        g.app.Step();
        EXPECT_EQ(g.TextOf("LevelText"), c.label);
        EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), c.storedLevel);
        EXPECT_EQ(Prefs::GetInt("AUDIO", -1), c.storedAudio);
        g.Tap("StartButton");
        M_Game::I()->GameComplete();
        g.Tap("NextButton");
        EXPECT_EQ(g.Shown(), kMenu);
        // At least, not exactly one more: 0 can rise to 1, but INT_MAX has nowhere to go. A wrap
        // to a negative number would fail.
        EXPECT_GE(Prefs::GetInt("LevelNumber", -1), c.storedLevel);
    }
}

// Sets the world up by hand, since GameScene makes its app without options and this test needs its
// own data folder, with the file already in it when the preferences are first read.
TEST(GameFlow, ADamagedPreferencesFileStartsLikeAFirstStart) {
    // Declared before the app, so it is destroyed after it and the folder outlasts everything that
    // uses it.
    test::TempDir data;
    {
        // Cut off in the middle of a value, as by an interrupted write. The inner block closes the
        // stream, so the text is on disk before the app starts.
        std::ofstream f(data.path() / "prefs.json");
        f << "{\"LevelNumber\": 4, \"TotalGold\": ";
    }
    WorldOptions o;
    o.dataDir = data.path();
    LogCapture log;
    test::HeadlessApp app(o);
    std::string error;
    ASSERT_TRUE(SceneManager::LoadProjectSettings(app.world(), error)) << error;
    // Has to come before the scene loads, so that the calls made at start-up are recorded in
    // memory as well.
    app.world().Module<Services>().UseMemoryRecorder();
    ASSERT_TRUE(app.world().Module<SceneManager>().LoadSceneNow(0, error)) << error;
    app.Step();
    // The 4 stood complete in the damaged file, yet nothing is salvaged from it: the level starts
    // at 0 like the gold.
    EXPECT_EQ(Prefs::GetInt("LevelNumber", -1), 0);
    EXPECT_EQ(M_Gold::I()->TotalGold(), 0);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.json.corrupt"))
        << "the damaged file is kept";
}

TEST(GameFlow, TheWindowHiddenAndShownIsLoggedAndTheGameGoesOn) {
    GameScene g;
    g.app.Step();
    g.Tap("StartButton");
    // Starts listening only now, so the lines found below come from the two events.
    LogCapture log;
    for (Uint8 ev : {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}) {
        // Zeroed first, so the fields that are not set here have defined values.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        PlatformEvents::Dispatch(e);
    }
    EXPECT_TRUE(log.Contains("M_Facebook: game shown: False", LogLevel::Info));
    EXPECT_TRUE(log.Contains("M_Facebook: game shown: True", LogLevel::Info));
    float before = g.app.world().time.time;
    g.app.Step();
    // Checks both ways a pause could remain: a changed time scale, and a clock that stands still.
    EXPECT_EQ(g.app.world().time.timeScale, 1.0f);
    EXPECT_GT(g.app.world().time.time, before);
    EXPECT_EQ(g.Shown(), kPlaying);
}

TEST(GameFlow, ARetryBuildsANewPlayerAndTowerAndKeepsTheCameraRig) {
    GameScene g;
    g.app.Step();
    Level* level = M_Level::I()->currentLevel.get();
    ASSERT_TRUE(level);
    // These handles turn false once their object is destroyed, so they can still be tested after
    // the retry, where a plain pointer could not.
    Ref<Player> oldPlayer = level->currentPlayer;
    Ref<Tower> oldTower = level->currentTower;
    ASSERT_TRUE(oldPlayer && oldTower);
    // A plain pointer is enough here, because the rig is expected to outlive the retry and is
    // compared by address.
    CameraParent* camera = level->currentCamera.get();
    ASSERT_TRUE(camera) << "found at the first build";
    ASSERT_EQ(oldPlayer->levelInfoUI.get(), g.Find("LevelInfoUI").GetComponent<LevelInfoUI>());
    Label* combo = g.Find("ComboText").GetComponent<Label>();

    g.Tap("StartButton");
    oldPlayer->levelInfoUI->UpdateComboText(3);
    EXPECT_EQ(combo->text, "x3");
    M_Game::I()->GameFail();
    EXPECT_FALSE(combo->enabled()) << "the player's end of game hides the combo";
    g.Tap("RetryButton");

    EXPECT_FALSE(oldPlayer) << "gone at the end of the retry's frame";
    EXPECT_FALSE(oldTower);
    ASSERT_TRUE(level->currentPlayer && level->currentTower);
    EXPECT_EQ(level->currentCamera.get(), camera);
    EXPECT_EQ(combo->text, "");
    EXPECT_TRUE(combo->enabled()) << "the new level shows the combo label again";
    EXPECT_EQ(level->currentPlayer->levelInfoUI.get(),
              g.Find("LevelInfoUI").GetComponent<LevelInfoUI>());
    // Counts towers by component over the whole scene, so a leftover one is found whatever its
    // name.
    int towers = 0;
    for (const auto& o : g.scene().objects())
        if (o->GetComponent<Tower>()) ++towers;
    EXPECT_EQ(towers, 1);
}

// Where no program opens links, rate and support say so for a moment; where one does, nothing
// shows.
TEST(GameFlow, RateAndSupportSaySoWhenNothingOpensLinks) {
    GameScene g;
    auto& application = g.app.world().Module<Application>();
    g.app.Step();
    g.Tap("SettingsButton");
    // The working launcher goes first: a notice from the failing round would still be up when the
    // other round expects none.
    for (bool opens : {true, false}) {
        // Captured by value, because the launcher is kept by the application after this round's
        // variable is gone.
        application.SetLauncher([opens](const std::string&) { return opens; });
        g.Tap("RateButton");
        EXPECT_EQ(g.Find("Notice").activeInHierarchy(), !opens);
        if (!opens) {
            EXPECT_EQ(g.TextOf("NoticeText"), "No app store opens here");
        }
        g.Tap("SupportButton");
        EXPECT_EQ(g.Find("Notice").activeInHierarchy(), !opens);
        if (!opens) {
            EXPECT_EQ(g.TextOf("NoticeText"), "No mail app here: write to support@zelvora.example");
        }
    }
    // Forty frames of 0.1 s make 4 s.
    g.app.Step(0.1f, 40);
    EXPECT_FALSE(g.Find("Notice").activeInHierarchy()) << "gone after a few seconds";
    // Two taps in each of two rounds: a link is listed even when the launcher refuses it.
    EXPECT_EQ(application.openedURLs().size(), 4u);
}

// A double tap on NEXT LEVEL: the second tap lands on the main menu that the first one brought
// up, and must not start the new level there; a tap a moment later does.
TEST(GameFlow, ADoubleTapOnNextLevelStopsAtTheMainMenu) {
    GameScene g;
    g.app.Step();
    g.Tap("StartButton");
    M_Game::I()->GameComplete();
    g.Tap("NextButton");
    ASSERT_EQ(g.Shown(), kMenu);
    // The second tap of the double tap, 0.1 s after the first, at the same place.
    UiModule& ui = g.app.world().Module<UiModule>();
    // The place is read from the collected items and pressed by hand. Tap would not do, because it
    // steps frames until the button accepts a press and so would wait out the very moment under
    // test.
    ui.Collect();
    Vec2 at{0.0f};
    for (const auto& it : ui.items())
        if (it.component->gameObject().name == "StartButton")
            at = (it.rect.ScreenMin() + it.rect.ScreenMax()) * 0.5f;
    Input& input = g.app.world().Module<Input>();
    // Four frames here and one each for press and release make six, or 0.1 s at 60 frames a
    // second.
    g.app.Step(1.0f / 60.0f, 4);
    input.InjectPointerDown(at);
    g.app.Step();
    input.InjectPointerUp(at);
    g.app.Step();
    EXPECT_EQ(g.Shown(), kMenu) << "the level started at once";
    // The screens alone could hide a start that went through, so the player is checked for
    // movement as well.
    EXPECT_FALSE(Level::CurrentPlayer()->isMove);
    // Tap waits for up to 120 frames until the button takes presses again, so the test need not
    // know how long that lasts.
    g.Tap("StartButton");
    EXPECT_EQ(g.Shown(), kPlaying);
}
