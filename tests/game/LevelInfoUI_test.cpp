// The combo label: pops on each new count, shrinks away at 0, and comes back at full size for
// the next combo of 1. Both tweens add to the label's scale.
#include "game/LevelInfoUI.h"

#include <gtest/gtest.h>

#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

constexpr float kFrame = 0.02f;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = app.Create("ComboText");
        label = go->AddComponent<Label>();
        label->SetText("scene text");
        go->transform().SetLocalScale(Vec3{0.8f});
        ui = app.Create("LevelInfoUI")->AddComponent<LevelInfoUI>();
        ui->comboText = label;
        // A pop that rises linearly to its peak at half time and falls back to 0.
        std::string error;
        ASSERT_TRUE(ReadAnimationCurve(
            Json::parse("[[0, 0, 2, 2], [0.5, 1, 2, -2], [1, 0, -2, -2]]"), ui->yoyoEase, error))
            << error;
        app.Step(kFrame);
    }
    float Scale() const { return label->scale().x; }
    int Running() { return app.world().Module<Tweens>().runningCount(); }

    test::HeadlessApp app;
    Label* label = nullptr;
    LevelInfoUI* ui = nullptr;
};

}  // namespace

TEST_F(ComboTest, TheFirstCountPopsFromTheSceneScaleAndARepeatDoesNothing) {
    ui->UpdateComboText(1);
    EXPECT_EQ(label->text, "x1");
    app.Step(kFrame, 10);  // 0.2 s: the curve's peak
    EXPECT_NEAR(Scale(), 0.8f + 0.5f, 0.03f) << "no reset to 1 from the unset state";
    label->SetText("changed");
    ui->UpdateComboText(1);
    EXPECT_EQ(label->text, "changed");
    app.Step(kFrame, 15);
    EXPECT_NEAR(Scale(), 0.8f, 1e-3f);
    EXPECT_EQ(Running(), 0);
}

TEST_F(ComboTest, ZeroShrinksAwayKeepingTheTextAndOneBringsItBackAtFullSize) {
    ui->UpdateComboText(0);  // the very first call: from the scene's scale
    EXPECT_EQ(label->text, "scene text");
    app.Step(kFrame, 25);
    EXPECT_NEAR(Scale(), 0.8f - 1.0f, 1e-3f);

    ui->UpdateComboText(2);
    app.Step(kFrame, 25);
    ui->UpdateComboText(0);
    app.Step(kFrame, 5);  // mid-shrink
    float mid = Scale();
    ui->UpdateComboText(1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f) << "the shrink stops where it stands and the scale is reset";
    EXPECT_LT(mid, 0.0f);
    app.Step(kFrame, 25);
    EXPECT_NEAR(Scale(), 1.0f, 1e-3f) << "the stopped shrink took nothing more";
    EXPECT_EQ(label->text, "x1");
}

TEST_F(ComboTest, AFallFromTwoToZeroAndBackPopsFromTheShrunkenScale) {
    label->transform().SetLocalScale(Vec3{1.0f});
    ui->UpdateComboText(2);
    app.Step(kFrame, 25);
    ui->UpdateComboText(0);
    app.Step(kFrame, 25);
    ASSERT_NEAR(Scale(), 0.0f, 1e-3f);
    ui->UpdateComboText(2);
    app.Step(kFrame, 10);
    EXPECT_NEAR(Scale(), 0.5f, 0.03f);
    app.Step(kFrame, 15);
    EXPECT_NEAR(Scale(), 0.0f, 1e-3f);
}

TEST_F(ComboTest, TwoQuickChangesRunTwoPopsWhoseChangesAddUp) {
    label->transform().SetLocalScale(Vec3{1.0f});
    ui->UpdateComboText(1);
    app.Step(kFrame, 5);  // 0.1 s: the first pop is halfway up
    ui->UpdateComboText(2);
    EXPECT_EQ(Running(), 2);
    app.Step(kFrame, 5);  // first at its peak (+0.5), second halfway up (+0.25)
    EXPECT_NEAR(Scale(), 1.75f, 0.04f);
    app.Step(kFrame, 20);
    EXPECT_NEAR(Scale(), 1.0f, 1e-3f);
}

TEST_F(ComboTest, EndHidesTheLabelAndStartChangesNothing) {
    ui->UpdateComboText(3);
    ui->StartComboText();
    EXPECT_TRUE(label->enabled());
    EXPECT_EQ(label->text, "x3");
    ui->EndComboText();
    EXPECT_FALSE(label->enabled());
}

// A restart empties the label and keeps the count; the next level's first count shows even when
// it equals the last one of the level before (its first x1 after a level that ended on x1).
TEST_F(ComboTest, AnEmptiedLabelShowsTheNextCountEvenWhenItRepeats) {
    ui->UpdateComboText(1);
    app.Step(kFrame, 25);
    label->SetText("");  // what a restart does
    ui->UpdateComboText(1);
    EXPECT_EQ(label->text, "x1");
    EXPECT_EQ(Running(), 1) << "and it pops";
    app.Step(kFrame, 25);
    label->SetText("");
    ui->UpdateComboText(0);
    EXPECT_EQ(label->text, "") << "a zero stays a shrink, not a new text";
}
