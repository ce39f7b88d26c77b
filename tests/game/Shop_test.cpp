// The shop as a player meets it: looks and trails bought with gold from the main menu, the
// chosen look on the character and its trails at once and on every new character, owned items
// kept across restarts and wiped by "reset all", and shop items in scene data checked.
#include <gtest/gtest.h>

#include "GameScene.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/Level.h"
#include "game/M_Game.h"
#include "game/M_Shop.h"
#include "player/Player.h"
#include "support/FieldContext.h"

using namespace zel;
using test::GameScene;

namespace {

// Buys and chooses items by tapping tiles in the real game scene, then checks three places that
// must agree: the stored preferences, the tile texts and what the character wears. Preferences
// given to GameScene stand for an earlier session, and ShopLook and ShopTrail hold positions in
// the item list. IndexOf turns an id into such a position, and WornNow reads the look back from
// the renderers instead of asking the shop. The last two tests leave the scene out and feed item
// data straight to the reader and the shop.
int IndexOf(const std::string& id) {
    const auto& items = M_Shop::I()->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) return static_cast<int>(i);
    ADD_FAILURE() << "no shop item " << id;
    return -1;
}

// What the current character wears: every body part's colours, its hats and trails agree.
struct Worn {
    Color body, accent, trailStart;
    std::string hats;  // the switched-on hats, one per body
    bool partsAgree = true;
};

// Without a character the defaults come back, and those include partsAgree = true, so agreement
// means something only next to a check of the colours.
Worn WornNow() {
    Worn w;
    Player* p = Level::CurrentPlayer();
    if (!p) return w;
    std::vector<MeshRenderer*> rs;
    p->gameObject().GetComponentsInChildren(rs, true);
    bool first = true;
    for (MeshRenderer* r : rs) {
        // The rfind call with position 0 tests for a name starting with "Hat.". Hats are listed by
        // name and skipped for the colour comparison, as only body parts have to match each other.
        if (r->gameObject().name.rfind("Hat.", 0) == 0) {
            if (r->gameObject().activeSelf()) w.hats += r->gameObject().name + " ";
            continue;
        }
        const Color b = r->material()->GetColor("_BodyColor");
        const Color a = r->material()->GetColor("_AccentColor");
        // The first body part sets the reference colours and the others are compared with it. One
        // mismatch keeps partsAgree false for good.
        if (first) w.body = b, w.accent = a, first = false;
        w.partsAgree = w.partsAgree && b == w.body && a == w.accent;
    }
    if (!p->trails.empty() && p->trails[0])
        w.trailStart = p->trails[0]->GetComponent<TrailRenderer>()->startColor;
    return w;
}

// The state line of an item's tile ("OWNED", "IN USE"; empty while it has a price).
std::string TileState(GameScene& g, const std::string& id) {
    Transform* t = g.Find("Tile_" + id).transform().Find("State");
    if (!t || !t->gameObject().activeSelf()) return "";
    return t->gameObject().GetComponent<Label>()->text;
}

}  // namespace

TEST(Shop, BuyingALookPutsItOnAtOnceAndTheGoldGoesDown) {
    // 260 gold pays for mint (100, leaving 160) and the ice trail (120, leaving 40), and is then
    // too little for the next look.
    GameScene g([] { Prefs::SetInt("TotalGold", 260); });
    g.app.Step();
    ASSERT_GE(M_Shop::I()->items.size(), 12u);
    g.Tap("ShopButton");
    EXPECT_TRUE(g.Find("ShopPanel").activeInHierarchy());
    // Nothing has been bought or stored yet, so the free look counts as owned and is the one in
    // use.
    EXPECT_EQ(TileState(g, "bubblegum"), "IN USE");

    g.Tap("Tile_mint");  // 100
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 160);
    EXPECT_EQ(g.TextOf("Gold"), "160");
    EXPECT_EQ(Prefs::GetInt("ShopOwned_mint", 0), 1);
    const ShopItem& mint = M_Shop::I()->items[static_cast<size_t>(IndexOf("mint"))];
    Worn w = WornNow();
    EXPECT_TRUE(w.partsAgree);
    EXPECT_EQ(w.body, mint.bodyColor);
    EXPECT_EQ(w.accent, mint.accentColor);
    EXPECT_EQ(w.hats, "");
    EXPECT_EQ(TileState(g, "mint"), "IN USE");
    EXPECT_EQ(TileState(g, "bubblegum"), "OWNED");

    g.Tap("Tile_trail_ice");  // 120: the trails change colour too
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 40);
    EXPECT_EQ(WornNow().trailStart,
              M_Shop::I()->items[static_cast<size_t>(IndexOf("trail_ice"))].trailStart);

    // Too dear: nothing is spent or owned, and the shop says why.
    g.Tap("Tile_sunny");
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 40);
    // Asks for the key itself, since a refused purchase may not even store a 0.
    EXPECT_FALSE(Prefs::HasKey("ShopOwned_sunny"));
    EXPECT_TRUE(g.Find("ShopNotice").activeInHierarchy());
    EXPECT_EQ(WornNow().body, mint.bodyColor);

    // An owned look is put back on for free.
    g.Tap("Tile_bubblegum");
    EXPECT_EQ(Prefs::GetInt("TotalGold", -1), 40);
    EXPECT_NE(WornNow().body, mint.bodyColor);
    g.Tap("CloseShop");
    EXPECT_FALSE(g.Find("ShopPanel").activeInHierarchy());
}

TEST(Shop, TheChosenLookDressesEveryNewCharacterAndSurvivesARestart) {
    const auto stored = [] {
        Prefs::SetInt("ShopOwned_party", 1);
        Prefs::SetInt("ShopLook", 5);
    };
    GameScene g(stored);
    g.app.Step();
    // The stored 5 is a position in the list. This stops the test if the items are reordered,
    // before the hat checks could fail for a confusing reason.
    ASSERT_EQ(M_Shop::I()->items[5].id, "party");
    EXPECT_EQ(WornNow().hats, "Hat.Party Hat.Party ") << "on both bodies' heads";
    EXPECT_EQ(WornNow().body, M_Shop::I()->items[5].bodyColor);
    Player* first = Level::CurrentPlayer();
    // Starting and then moving on to the next level replaces the character, which the pointer
    // comparison below confirms before the look is checked again.
    M_Game::I()->GameStart();
    M_Game::I()->GameNextLevel();
    g.app.Step(1.0f / 60.0f, 2);
    ASSERT_NE(Level::CurrentPlayer(), first);
    EXPECT_EQ(WornNow().body, M_Shop::I()->items[5].bodyColor);
    EXPECT_TRUE(WornNow().partsAgree);
}

TEST(Shop, StoredChoicesThatDoNotFitFallBackToTheFreeItems) {
    // In the first case 99 lies past the end of the list and -4 before its start. In the second,
    // item 5 is a look that was not bought, and it is no trail either. In the third, item 8 is a
    // trail chosen as a look and item 0 a look chosen as a trail.
    const struct {
        int look, trail;
        bool ownParty;
    } cases[] = {
        {99, -4, true}, {5, 5, false}, {8, 0, true}};  // out of range, not owned, wrong kind
    for (const auto& c : cases) {
        // A new scene per case, because the stored choices must be there before the shop reads
        // them.
        GameScene g([&] {
            Prefs::SetInt("ShopLook", c.look);
            Prefs::SetInt("ShopTrail", c.trail);
            if (c.ownParty) Prefs::SetInt("ShopOwned_party", 1);
        });
        g.app.Step();
        M_Shop* shop = M_Shop::I();
        EXPECT_EQ(shop->Chosen(ShopKind::Look), IndexOf("bubblegum")) << c.look;
        EXPECT_EQ(shop->Chosen(ShopKind::Trail), IndexOf("trail_sunset")) << c.trail;
    }
}

TEST(Shop, ResetAllWipesOwnedItems) {
    GameScene g([] {
        Prefs::SetInt("ShopOwned_royal", 1);
        Prefs::SetInt("ShopLook", 7);
    });
    g.app.Step();
    EXPECT_EQ(WornNow().hats, "Hat.Crown Hat.Crown ");
    g.Tap("SettingsButton");
    g.Tap("ResetButton");
    // The reset button only asks; the wipe comes with the confirmation.
    g.Tap("ConfirmResetButton");
    g.app.Step();
    EXPECT_FALSE(M_Shop::I()->Owns(IndexOf("royal")));
    EXPECT_EQ(WornNow().hats, "");
    EXPECT_EQ(WornNow().body, M_Shop::I()->items[0].bodyColor);
}

TEST(Shop, ItemsInSceneDataAreChecked) {
    test::HeadlessApp app;
    test::FieldContext ctx(app.world(), "scenes/game.json");
    const struct {
        const char* json;
        const char* error;  // empty: accepted
    } cases[] = {
        {R"({"id": "mint", "kind": "look", "price": 100, "body": [0, 1, 0, 1]})", ""},
        {R"({"id": "t", "kind": "trail", "trailStart": [1, 0, 0, 1]})", ""},
        {R"({"kind": "look"})", "id:"},
        {R"({"id": "x", "kind": "hat"})", "kind:"},
        {R"({"id": "x", "price": -5})", "price:"},
        {R"({"id": "x", "body": "red"})", "body:"},
        {R"({"id": "x", "icon": "ui/none.png"})", "icon:"},
        {R"([1, 2])", "shop item"},
    };
    // The expected error begins with the name of the faulty field, so an item refused for some
    // other reason fails the test. The accepted trail has neither price nor body, which shows that
    // both may be left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ShopItem item;
        std::string err;
        const bool ok = FieldCodec<ShopItem>::Read(Json::parse(c.json), item, ctx, err);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.json << ": " << err;
        if (!ok) {
            EXPECT_NE(err.find(c.error), std::string::npos) << c.json << ": " << err;
        }
    }
}

TEST(Shop, TwoItemsWithOneIdAreASetUpError) {
    test::HeadlessApp app;
    auto* shop = app.Create("M_Shop")->AddComponent<M_Shop>();
    // The list is filled between adding the component and the first step, and it is that step
    // which reports the clash.
    shop->items.resize(3);
    shop->items[0].id = "mint";
    shop->items[1].id = "sunny";
    shop->items[2].id = "mint";
    LogCapture log;
    app.Step();
    // The message names the later item and the earlier holder of the id. The different id between
    // them shows that not just neighbours are compared.
    EXPECT_TRUE(log.Contains("M_Shop.items[2] has the id 'mint' of items[0]", LogLevel::Error));
}
