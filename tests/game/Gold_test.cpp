// Gold as a player meets it: a won level pays for the level and its best combo, the coins fly
// to the counter while it counts up with a clink each, and the counter reads on one line
// whatever the total.
#include <gtest/gtest.h>

#include <climits>

#include "GameScene.h"
#include "engine/ui/Font.h"
#include "game/Level.h"
#include "game/M_Game.h"
#include "game/M_Gold.h"
#include "player/Player.h"

using namespace zel;
using test::GameScene;

TEST(Gold, CounterTextsAreShortenedWithoutRoundingUp) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"},          {9999, "9999"},      {10000, "10K"},    {12345, "12.3K"},
                 {99999, "99.9K"},  {123456, "123K"},    {999999, "999K"},  {1000000, "1M"},
                 {1250000, "1.2M"}, {999999999, "999M"}, {INT_MAX, "2.1B"}, {-40, "-40"}};
    for (const auto& c : cases) EXPECT_EQ(M_Gold::FormatGold(c.value), c.text) << c.value;
}

// The widest text of every length the counter can show fits its label on one line.
TEST(Gold, EveryTotalFitsTheCounterOnOneLine) {
    GameScene g;
    g.app.Step();
    UiModule& ui = g.app.world().Module<UiModule>();
    const Font* font = ui.font();
    ASSERT_TRUE(font);
    ui.Collect();
    const UiModule::Item* label = nullptr;
    for (const auto& it : ui.items())
        if (it.component->gameObject().name == "Gold" && it.kind == UiModule::Item::kLabel)
            label = &it;
    ASSERT_TRUE(label);
    Label* l = static_cast<Label*>(label->component);
    for (int v : {8888, 88800, 888000, 88800000, INT_MAX}) {
        const std::string text = M_Gold::FormatGold(v);
        EXPECT_LE(font->MeasureLine(text, l->fontSize), label->rect.size.x) << text;
    }
}

TEST(Gold, AWonLevelPaysAndTheCounterCountsUpAsTheCoinsLand) {
    GameScene g([] { Prefs::SetInt("TotalGold", 9990); });
    g.app.Step();
    M_Game::I()->GameStart();
    g.app.Step();
    Player* p = Level::CurrentPlayer();
    ASSERT_TRUE(p);
    p->bestComboCount = 6;
    const int reward = M_Gold::I()->LevelReward(0, 6);
    EXPECT_EQ(reward, 25 + 5 * 6);
    g.sounds->Clear();
    M_Game::I()->GameComplete();
    // Stored at once; the counter starts from the old total and the payout shows.
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 9990 + reward);
    EXPECT_EQ(g.TextOf("Gold"), "9990");
    EXPECT_EQ(g.TextOf("Amount"), "+" + std::to_string(reward));
    int coinsSeen = 0, lastShown = 9990;
    bool monotonic = true;
    for (int i = 0; i < 240; ++i) {
        g.app.Step();
        for (int c = 0; c < 8; ++c)
            if (g.Find("FlyCoin" + std::to_string(c)).activeSelf()) ++coinsSeen;
        const std::string shown = g.TextOf("Gold");
        const int value = shown.back() == 'K' ? -1 : std::stoi(shown);
        if (value >= 0) {
            monotonic = monotonic && value >= lastShown;
            lastShown = value;
        }
    }
    EXPECT_GT(coinsSeen, 8) << "the coins are seen flying";
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(g.TextOf("Gold"), "10K");  // 10045 shortened
    int clinks = 0;
    for (const auto& play : g.sounds->plays()) clinks += play.clip == "audio/coin.wav";
    EXPECT_EQ(clinks, 8);
}

TEST(Gold, LeavingTheWinScreenEarlyShowsTheWholeTotalAndTotalsNeverWrap) {
    GameScene g([] { Prefs::SetInt("TotalGold", INT_MAX - 10); });
    g.app.Step();
    M_Game::I()->GameStart();
    g.app.Step();
    M_Game::I()->GameComplete();
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), INT_MAX);
    g.Tap("NextButton");
    EXPECT_EQ(g.TextOf("Gold"), "2.1B");
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(g.Find("FlyCoin" + std::to_string(c)).activeSelf());
}
