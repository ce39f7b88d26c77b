// Screen selection on a table of seven plain screens, and the link escaping.
#include "game/M_Menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/HeadlessApp.h"

using namespace zel;

namespace {

// Counts how often a screen is switched on.
struct EnableCount : Component {
    static void Describe(TypeBuilder<EnableCount>& r);
    int enables = 0;
    void OnEnable() override { ++enables; }
};
// The counter is left out of the type's description; the tests read it straight from the
// component.
ZEL_COMPONENT(EnableCount) {}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Get().Add<EnableCount>("EnableCount");
        // One parent for all the screens, since sibling indexes can only be compared among
        // children of the same parent.
        GameObject* parent = app.Create("Screens");
        menu = app.Create("M_Menu")->AddComponent<M_Menu>();
        for (int i = 0; i < 7; ++i) {
            GameObject* s = app.Create("Screen" + std::to_string(i), &parent->transform());
            s->AddComponent<EnableCount>();
            menu->Scenes_00.push_back(s);
        }
        // Starts each test from the main menu's selection; -1 marks an unused slot.
        menu->ChooseScene(0, 4, 5, 6, -1);
    }
    // Switched-on screens in sibling order.
    std::vector<int> Shown() const {
        // The sibling index comes first in the pair, so sorting orders by position and the screen
        // number is just carried along.
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < 7; ++i) {
            GameObject* s = menu->Scenes_00[size_t(i)].get();
            if (s->activeSelf()) v.push_back({s->transform().GetSiblingIndex(), i});
        }
        std::sort(v.begin(), v.end());
        std::vector<int> out;
        for (auto& p : v) out.push_back(p.second);
        return out;
    }
    int Enables(int i) const {
        return menu->Scenes_00[size_t(i)]->GetComponent<EnableCount>()->enables;
    }

    test::HeadlessApp app;
    M_Menu* menu = nullptr;
};

}  // namespace

TEST_F(MenuTest, ChooseSceneShowsExactlyTheSlotsInOrderAndOnlyMovesActiveOnes) {
    EXPECT_EQ(Shown(), (std::vector<int>{0, 4, 5, 6}));
    // Read before the call because SetUp has already switched the screen on; only a change from
    // here on counts.
    int enables6 = Enables(6);
    menu->ChooseScene(1, 6, -1, -1, -1);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 6}));
    EXPECT_EQ(Enables(6), enables6) << "an active screen is only moved";
    EXPECT_EQ(M_Menu::SelectedSN00, 1);
    EXPECT_EQ(M_Menu::SelectedSN02, -1);
}

TEST_F(MenuTest, WithNoAnimationTimeNothingIsHidden) {
    menu->animationTime = 0;
    menu->ChooseScene(1, 6, -1, -1, -1);
    // The chosen screens still move to the front of the order, and the old ones that stay on
    // follow them.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 6, 0, 4, 5}));
}

// Going back drops the last filled slot and adding fills the first free one, so both rely on the
// used slots standing without a gap.
TEST_F(MenuTest, BackAndMultipleActOnWellFormedSelectionsOnly) {
    menu->GoToBackScene();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 4, 5}));
    menu->GoToBackScene();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 4}));
    menu->GoToBackScene();
    // The fourth step back finds only screen 0 left and must not empty the selection.
    menu->GoToBackScene();
    EXPECT_EQ(Shown(), (std::vector<int>{0})) << "a single screen stays";

    menu->ChooseScene(1, 6, -1, -1, -1);
    menu->ChooseSceneMultiple(4);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 6, 4}));
    // Fills all five slots, which leaves none for screen 5.
    menu->ChooseScene(0, 1, 2, 3, 4);
    menu->ChooseSceneMultiple(5);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4})) << "a full selection takes no more";

    // A selection with a gap is left alone by both.
    menu->ChooseScene(0, -1, 2, -1, -1);
    menu->ChooseSceneMultiple(5);
    menu->GoToBackScene();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 2}));
    // The screens alone would not show a selection that had been closed up; the third slot still
    // holds 2.
    EXPECT_EQ(M_Menu::SelectedSN02, 2);
}

// Works byte by byte with lower-case hex digits: a plus becomes %2b, and a two-byte UTF-8 letter
// becomes two codes. A space turns into %20, not a plus.
TEST(MyEscapeURL, KeepsLettersDigitsAndSevenMarksAndEncodesEveryOtherByte) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Zelvora! Support", "Zelvora%21%20Support"},
        {"()*-._~ azAZ09", "()*-._~%20azAZ09"},
        {"a+b\n:", "a%2bb%0a%3a"},
        {"\xc3\xa9/&=?", "%c3%a9%2f%26%3d%3f"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(M_Menu::MyEscapeURL(c.in), c.out) << c.in;
}
