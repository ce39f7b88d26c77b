// What play shows on top of the rules: the level's theme, the progress bar, landing sparkles,
// milestone words, the stun shake, end screens coming in and the tutorial hand.
#include <gtest/gtest.h>

#include <cmath>

#include "GameScene.h"
#include "camera/CameraShake.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneParser.h"
#include "engine/ui/Image.h"
#include "game/ComboCheer.h"
#include "game/LandingBurst.h"
#include "game/Level.h"
#include "game/LevelProgressBar.h"
#include "game/LevelThemes.h"
#include "game/M_Game.h"
#include "game/M_Level.h"
#include "game/ScreenIntro.h"
#include "game/TutorialHand.h"
#include "player/Player.h"
#include "support/FieldContext.h"
#include "support/HeadlessApp.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"

using namespace zel;
using test::GameScene;

namespace {

// Perceived colour difference (CIE76 on L*a*b*): about 2 is just seen, above 30 is plainly
// another colour.
float DeltaE(const Color& a, const Color& b) {
    // Converts to L*a*b* in three stages: sRGB to linear light, linear light to XYZ, XYZ to Lab.
    // White gives y = 1 and so L = 116 - 16 = 100, black gives f = 16/116 and so L = 0, which puts
    // the two about 100 apart. Alpha takes no part.
    auto lab = [](const Color& c) {
        // Undoes the sRGB curve, which is a straight line for very dark values and a power above
        // them. The matrix below holds only for linear values.
        auto lin = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        const float r = lin(c.r), g = lin(c.g), bl = lin(c.b);
        // Dividing x and z by the D65 white point makes white come out as 1 on all three axes, so
        // that greys get a and b close to 0.
        const float x = (0.4124f * r + 0.3576f * g + 0.1805f * bl) / 0.95047f;
        const float y = 0.2126f * r + 0.7152f * g + 0.0722f * bl;
        const float z = (0.0193f * r + 0.1192f * g + 0.9505f * bl) / 1.08883f;
        // The cube root is too steep near zero, so a straight line takes over there. The two meet
        // at 0.008856, where both give about 0.207.
        auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
        return Vec3{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    return glm::length(lab(a) - lab(b));
}

}  // namespace

TEST(LevelThemes, FiveLevelsWearOneThemeThenTheNextRoundTheList) {
    struct Case {
        int level, per, count, theme;
    };
    // Level 29 is 29 / 5 = 5, the last of six themes, and level 30 gives 6, which wraps to 0. A
    // negative level gets the first theme. With 0 levels per theme the result is that of one level
    // each, 7 % 3 = 1, and an empty list gives -1.
    for (Case c : {Case{0, 5, 6, 0}, Case{4, 5, 6, 0}, Case{5, 5, 6, 1}, Case{10, 5, 6, 2},
                   Case{15, 5, 6, 3}, Case{29, 5, 6, 5}, Case{30, 5, 6, 0}, Case{-3, 5, 6, 0},
                   Case{7, 0, 3, 1}, Case{7, 5, 0, -1}})
        EXPECT_EQ(LevelThemes::ThemeIndex(c.level, c.per, c.count), c.theme)
            << c.level << " " << c.per << " " << c.count;
}

TEST(LevelThemes, AThemeNamesEveryColourAndNothingElse) {
    test::HeadlessApp app;
    test::FieldContext ctx{app.world()};
    LevelThemes::Theme t;
    std::string err;
    // Haze is given with a fourth number, its alpha, while the other colours have three.
    Json full = Json::parse(R"({"name": "Dusk", "columnStripe": [1, 0, 0], "columnBand": [0, 1, 0],
        "cap": [0, 0, 1], "sky": [1, 1, 0], "fog": [1, 0, 1], "haze": [0, 1, 1, 0.5],
        "finishOuter": [1, 1, 1], "finishInner": [0, 0, 0], "ground": [0.5, 0.5, 0.5]})");
    ASSERT_TRUE(FieldCodec<LevelThemes::Theme>::Read(full, t, ctx, err)) << err;
    EXPECT_EQ(t.name, "Dusk");
    EXPECT_EQ(t.haze, Color(0, 1, 1, 0.5f));

    // Both faulty versions start from the accepted theme, so the one member removed or added is
    // the only possible cause of the error.
    Json lacking = full;
    lacking.erase("ground");
    EXPECT_FALSE(FieldCodec<LevelThemes::Theme>::Read(lacking, t, ctx, err));
    EXPECT_NE(err.find("'Dusk' lacks its colour 'ground'"), std::string::npos) << err;
    Json extra = full;
    extra["grass"] = Json::array({0, 1, 0});
    EXPECT_FALSE(FieldCodec<LevelThemes::Theme>::Read(extra, t, ctx, err));
    EXPECT_NE(err.find("unknown theme member 'grass'"), std::string::npos) << err;
}

// Levels 1, 6, 11 and 16 are told apart at a glance: each wears its own sky and column, and
// each theme keeps the rings, the character and the combo label plainly visible on it.
TEST(LevelThemes, TheGameLevelsWearDistinctThemesThatKeepEverythingVisible) {
    std::vector<Color> skies, columns;
    // The stored level number counts from 0, hence the + 1 in the trace for the number a player
    // sees. With five levels to a theme, these four are the first levels of four different themes.
    for (int level : {0, 5, 10, 15}) {
        SCOPED_TRACE(level + 1);
        GameScene g([&] { Prefs::SetInt("LevelNumber", level); });
        g.app.Step();
        Tower* tower = Level::CurrentTower();
        ASSERT_TRUE(tower);
        skies.push_back(Camera::main()->backgroundColor);
        auto* column = tower->body->GetComponent<MeshFilter>()->sharedMesh().get();
        ASSERT_TRUE(column && !column->colors().empty());
        // The first vertex colour stands for the whole column, which is why the mesh must have
        // colours before this line is reached.
        columns.push_back(column->colors()[0]);
    }
    // Compares every pair once, six for four levels, so two themes that are not neighbours in the
    // list may not look alike either.
    for (size_t i = 0; i < skies.size(); ++i)
        for (size_t j = i + 1; j < skies.size(); ++j) {
            EXPECT_GT(DeltaE(skies[i], skies[j]), 20) << "skies " << i << " and " << j;
            EXPECT_GT(DeltaE(columns[i], columns[j]), 20) << "columns " << i << " and " << j;
        }

    GameScene g;
    g.app.Step();
    auto* themes = g.Find("LevelThemes").GetComponent<LevelThemes>();
    ASSERT_GE(themes->themes.size(), 5u);
    Tower* tower = Level::CurrentTower();
    // The ring colours belong to the trampoline and not to the theme, so one trampoline of the
    // built tower serves for checking the whole list.
    Trampoline* tr = tower->trampolines[0].get();
    const Color rings[] = {tr->ringColorYellowDefault, tr->ringColorRed, tr->ringColorGreen};
    const Color body{1.0f, 0.32f, 0.62f, 1};  // the character's suit
    Label* combo = g.Find("ComboText").GetComponent<Label>();
    ASSERT_GT(combo->outlineWidth, 0) << "the combo label needs its outline on every theme";
    for (const LevelThemes::Theme& t : themes->themes) {
        SCOPED_TRACE(t.name);
        // Rings and character are seen in front of both column colours, so contrast with just one
        // of them is not enough.
        for (const Color& bg : {t.columnStripe, t.columnBand}) {
            for (const Color& ring : rings) EXPECT_GT(DeltaE(ring, bg), 30);
            EXPECT_GT(DeltaE(body, bg), 30);
        }
        EXPECT_GT(DeltaE(body, t.sky), 30);
        // The larger of the two differences counts: the label stays readable if either its fill or
        // its outline stands out from the background.
        for (const Color& bg : {t.columnStripe, t.columnBand, t.sky})
            EXPECT_GT(std::max(DeltaE(combo->color, bg), DeltaE(combo->outlineColor, bg)), 40);
        EXPECT_GT(DeltaE(t.finishOuter, t.finishInner), 30);
    }
}

TEST(PlayJuice, SmallRulesOfTheEffects) {
    // The progress bar: from the first trampoline down to the finish.
    struct Bar {
        float top, bottom, y, progress;
    };
    // Progress is the share of the way down: from 30 to 10, a height of 20 gives 10 / 20 = 0.5.
    // Height 34 is above the start and clamps to 0, height 5 is below the finish and clamps to 1.
    // With top and bottom equal there is no way to divide, and the answer is 0.
    for (Bar b : {Bar{30, 10, 30, 0}, Bar{30, 10, 20, 0.5f}, Bar{30, 10, 5, 1}, Bar{30, 10, 34, 0},
                  Bar{10, 10, 5, 0}})
        EXPECT_FLOAT_EQ(LevelProgressBar::Progress(b.top, b.bottom, b.y), b.progress) << b.y;

    // Sparkles grow with the combo up to a cap.
    LandingBurst burst;
    int lastCount = 0;
    float lastSpeed = 0;
    // Both values must grow strictly at every entry, so the caps have to lie beyond what combo 8
    // gives. Starting from 0 also demands at least one sparkle at combo 0.
    for (int combo : {0, 1, 4, 8, 12}) {
        EXPECT_GT(burst.BurstCount(combo), lastCount) << combo;
        EXPECT_GT(burst.SpeedScale(combo), lastSpeed) << combo;
        lastCount = burst.BurstCount(combo);
        lastSpeed = burst.SpeedScale(combo);
    }
    EXPECT_EQ(burst.BurstCount(500), burst.maxCount);
    EXPECT_FLOAT_EQ(burst.SpeedScale(500), burst.maxSpeedScale);

    // Milestone words.
    ComboCheer cheer;
    struct Word {
        int combo;
        const char* word;
    };
    // A word belongs to the exact milestone, so 7 gets none although 5 is passed. Beyond the last
    // word in the list a milestone such as 45 repeats it.
    for (Word w : {Word{0, ""}, Word{4, ""}, Word{5, "Great!"}, Word{7, ""}, Word{10, "Amazing!"},
                   Word{15, "Incredible!"}, Word{20, "Unstoppable!"}, Word{45, "Unstoppable!"}})
        EXPECT_EQ(cheer.WordFor(w.combo), w.word) << w.combo;

    // End-screen pieces pop past full size and settle at it.
    EXPECT_EQ(ScreenIntro::PopScale(-0.1f, 0.35f), 0.0f);
    EXPECT_EQ(ScreenIntro::PopScale(0.0f, 0.35f), 0.0f);
    float peak = 0;
    // Samples the curve between its ends. The peak must pass full size enough to be noticed, yet
    // stay below 1.2.
    for (float t = 0.01f; t < 0.35f; t += 0.01f)
        peak = std::max(peak, ScreenIntro::PopScale(t, 0.35f));
    EXPECT_GT(peak, 1.02f);
    EXPECT_LT(peak, 1.2f);
    // Exactly 1, so a finished piece is not left slightly too large or too small.
    EXPECT_EQ(ScreenIntro::PopScale(0.35f, 0.35f), 1.0f);

    // The tutorial hand: the first level only, until done.
    EXPECT_TRUE(TutorialHand::ShowsOn(0, false));
    EXPECT_FALSE(TutorialHand::ShowsOn(0, true));
    EXPECT_FALSE(TutorialHand::ShowsOn(1, false));
    TutorialHand hand;
    // Starting the range inside out makes the check below fail if the hand never becomes visible,
    // as hi - lo is then hugely negative.
    float lo = 1e9f, hi = -1e9f;
    for (float t = 0; t < hand.period; t += 0.02f) {
        float offset = 0, alpha = 0;
        hand.Pose(t, offset, alpha);
        // Only positions where the hand is more than half opaque count, so movement while it is
        // faded out cannot pass for a visible drag.
        if (alpha > 0.5f) lo = std::min(lo, offset), hi = std::max(hi, offset);
    }
    EXPECT_GT(hi - lo, hand.travel * 0.8f) << "a visible drag across";
}

// The shake is laid on for the render only: the camera is back where the rig put it straight
// after, and it stops by itself.
TEST(PlayJuice, TheStunShakeIsAnOffsetForTheRenderOnlyAndEndsByItself) {
    test::HeadlessApp app;
    GameObject* go = app.Create("Camera");
    go->transform().SetPosition({0, 8.5f, -7.5f});
    auto* shake = go->AddComponent<CameraShake>();
    // The offset has reached zero at the very end of the duration and stays there, so the camera
    // does not get stuck off its place.
    EXPECT_EQ(shake->Offset(shake->duration), Vec2{0.0f});
    EXPECT_EQ(shake->Offset(shake->duration + 1), Vec2{0.0f});
    float largest = 0;
    for (float t = 0; t < shake->duration; t += 0.01f)
        largest = std::max(largest, glm::length(shake->Offset(t)));
    EXPECT_GT(largest, shake->amplitude * 0.3f);
    // The length takes both axes together, so it may go a little over the amplitude.
    EXPECT_LE(largest, shake->amplitude * 1.2f);

    shake->Shake();
    // Short enough that the shake is still running when the render hooks are tried.
    app.Step(0.05f);
    ASSERT_TRUE(shake->isShaking());
    const Vec3 rig = go->transform().position();
    // The two render hooks are called by hand as a pair, the first moving the camera and the
    // second putting it back. Equality is exact below, because even a tiny rest left on each frame
    // would add up to a drifting camera.
    shake->OnBeforeCameraRender();
    EXPECT_GT(glm::length(go->transform().position() - rig), 1e-3f) << "drawn shaken";
    shake->OnAfterCameraRender();
    EXPECT_EQ(go->transform().position(), rig) << "the rig's own position, exactly";
    // Ten steps of 0.05 s make another half second, by which time the shake must have ended
    // without anyone stopping it.
    app.Step(0.05f, 10);
    EXPECT_FALSE(shake->isShaking());
    shake->OnBeforeCameraRender();
    EXPECT_EQ(go->transform().position(), rig);
    shake->OnAfterCameraRender();
}

// In the game: the level's own numbers stand at the bar's ends, a stun shakes the camera, and a
// landing at combo 5 sparkles and cheers.
TEST(PlayJuice, TheBarTheShakeTheSparklesAndTheCheerInTheGame) {
    // Stored level 6 counts from 0, so the bar shows 7 for this level and 8 for the next.
    GameScene g([] { Prefs::SetInt("LevelNumber", 6); });
    g.app.Step();
    g.Tap("StartButton");
    g.app.Step();
    auto* bar = g.Find("Progress").GetComponent<LevelProgressBar>();
    ASSERT_TRUE(bar && bar->thisLevel && bar->nextLevel);
    EXPECT_EQ(bar->thisLevel->text, "7");
    EXPECT_EQ(bar->nextLevel->text, "8");
    EXPECT_LT(bar->progress(), 0.05f) << "at the top of the tower";
    Player* p = Level::CurrentPlayer();
    ASSERT_TRUE(p);
    auto* shake = Camera::main()->gameObject().GetComponent<CameraShake>();
    ASSERT_TRUE(shake);
    EXPECT_FALSE(shake->isShaking());
    // Sets the flag directly instead of steering the character into a stun. The shake has to pick
    // it up from the player's state within one step.
    p->isFalling = true;  // what a stun sets
    g.app.Step();
    EXPECT_TRUE(shake->isShaking());
    // Cleared again so that the landing below is not judged on a stunned character.
    p->isFalling = false;

    // A landing at a milestone: sparkles on the trampoline, the word, the label's flash.
    Label* combo = g.Find("ComboText").GetComponent<Label>();
    const Color comboColor = combo->color;
    auto* sparkles = g.Find("LandingBurst").GetComponent<ParticleSystem>();
    ASSERT_TRUE(sparkles);
    // A landing is seen as isJumping turning from false to true. The step in between lets the
    // effects see the false first, and without it there might be no change to notice.
    p->isJumping = false;
    g.app.Step();
    // The combo is set before the flag, so that it already reads 5 in the step that notices the
    // landing.
    p->jumpComboCount = 5;
    p->isJumping = true;
    g.app.Step();
    EXPECT_EQ(g.TextOf("CheerWord"), "Great!");
    EXPECT_NE(combo->color, comboColor) << "the label flashes";
    EXPECT_GT(sparkles->particleCount(), 20);
    // Two seconds of play, after which both the word and the label's flash must be over.
    g.app.Step(1.0f / 60, 120);
    EXPECT_EQ(g.TextOf("CheerWord"), "") << "the word goes after a moment";
    EXPECT_EQ(combo->color, comboColor);
}
