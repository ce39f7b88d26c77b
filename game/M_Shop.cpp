// The shop: items from the scene data, their tiles, buying and choosing, and dressing the
// character in the chosen look and trail.
#include "game/M_Shop.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/Level.h"
#include "game/M_Audio.h"
#include "game/M_Gold.h"
#include "game/Toast.h"
#include "player/Player.h"

namespace zel {

namespace {

// Stored choices and indices from outside pass this before they are used on the list; -1, which
// Chosen returns when it has nothing, fails it too.
bool Valid(const std::vector<ShopItem>& items, int i) {
    return i >= 0 && i < static_cast<int>(items.size());
}

// Null when the tile has no child at the path or the child has no T; callers test the result, so a
// tile template may leave parts out.
template <class T>
T* Part(GameObject& tile, const char* path) {
    Transform* t = tile.transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

void ShowPart(GameObject& tile, const char* path, bool on) {
    if (Transform* t = tile.transform().Find(path)) t->gameObject().SetActive(on);
}

// A trail's end colour has alpha 0 by default, which would make its accent on the tile invisible.
Color Opaque(Color c) {
    c.a = 1.0f;
    return c;
}

}  // namespace

// A free item needs no stored key. A priced one is owned when its prefixed id holds 1: an item
// with id "red" and price 50 is owned once ShopOwned_red is 1.
bool M_Shop::Owns(int index) const {
    if (!Valid(items, index)) return false;
    const ShopItem& item = items[static_cast<size_t>(index)];
    return item.price <= 0 || Prefs::GetInt(kOwnedPrefix + item.id, 0) == 1;
}

int M_Shop::Chosen(ShopKind kind) const {
    // The stored value is a position in items, not an id, so reordering the scene's list changes
    // what an old choice refers to.
    const int stored = Prefs::GetInt(kind == ShopKind::Look ? kLookKey : kTrailKey, -1);
    // Looks and trails share one list, so a valid position may still hold an item of the other
    // kind; such a choice is passed over, as is one that is not owned.
    if (Valid(items, stored) && items[static_cast<size_t>(stored)].kind == kind && Owns(stored))
        return stored;
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (items[static_cast<size_t>(i)].kind == kind && items[static_cast<size_t>(i)].price <= 0)
            return i;
    // No free item of this kind: Dress then leaves that part of the character alone, and no tile
    // matches -1.
    return -1;
}

void M_Shop::Choose(int index) {
    if (!Valid(items, index)) return;
    const ShopItem& item = items[static_cast<size_t>(index)];
    M_Audio* audio = M_Audio::Find();
    if (!Owns(index)) {
        M_Gold* gold = M_Gold::I();
        // A refusal ends the tap before any key is written, so neither ownership nor the current
        // choice changes. Having no gold manager counts as a refusal.
        if (!gold || !gold->Spend(item.price)) {
            if (audio) audio->ButtonClick();
            if (Toast* t = notice.get()) t->Show("Not enough gold yet: win levels to earn more!");
            return;
        }
        Prefs::SetInt(kOwnedPrefix + item.id, 1);
        if (audio) audio->PlayCoin(4);
    } else if (audio) {
        audio->ButtonClick();
    }
    // Reached by owned items and fresh purchases alike, so buying an item also puts it on. The
    // choice must be stored before the next two steps, because Dress and RefreshTiles both read it
    // back through Chosen.
    Prefs::SetInt(item.kind == ShopKind::Look ? kLookKey : kTrailKey, index);
    if (Player* p = Level::CurrentPlayer()) Dress(*p);
    RefreshTiles();
}

void M_Shop::Dress(Player& player) const {
    const int look = Chosen(ShopKind::Look);
    if (Valid(items, look)) {
        const ShopItem& l = items[static_cast<size_t>(look)];
        std::vector<MeshRenderer*> renderers;
        player.gameObject().GetComponentsInChildren(renderers, true);
        for (MeshRenderer* r : renderers) {
            if (Material* m = r->material()) {
                m->SetColor("_BodyColor", l.bodyColor);
                m->SetColor("_AccentColor", l.accentColor);
            }
            // Hats sit on both bodies' heads; the look's own is switched on.
            const std::string& name = r->gameObject().name;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. For the hat "Cap", Hat.Cap is switched on and Hat.Crown off; objects without
            // the prefix keep their state.
            if (name.rfind("Hat.", 0) == 0) r->gameObject().SetActive(name == "Hat." + l.hat);
        }
    }
    const int trail = Chosen(ShopKind::Trail);
    if (Valid(items, trail)) {
        const ShopItem& t = items[static_cast<size_t>(trail)];
        for (const Ref<GameObject>& o : player.trails)
            if (TrailRenderer* tr = o ? o->GetComponent<TrailRenderer>() : nullptr) {
                tr->startColor = t.trailStart;
                tr->endColor = t.trailEnd;
            }
    }
}

void M_Shop::OpenShop() {
    // The gold total may have changed since the last refresh, and the price colours depend on it.
    RefreshTiles();
    if (Require(*this, panel, "panel")) panel->SetActive(true);
}

void M_Shop::CloseShop() {
    if (Require(*this, panel, "panel")) panel->SetActive(false);
}

void M_Shop::Start() {
    // Two items with one id would share what the player owns.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (items[i].id == items[k].id)
                Log::Error("scene set-up: M_Shop.items[" + std::to_string(i) + "] has the id '" +
                           items[i].id + "' of items[" + std::to_string(k) + "]");
    // The tiles must exist before the refresh, which only updates what BuildTiles put into tiles_.
    BuildTiles();
    RefreshTiles();
}

void M_Shop::Update() {
    // Escape (Back on a phone) closes the open shop.
    GameObject* open = panel.get();
    if (open && open->activeSelf()) {
        const Input& input = world().Module<Input>();
        if (input.GetKeyDown(key::kEscape) || input.GetKeyDown(key::kBack)) CloseShop();
    }
    // A new character (a level built or restarted) is dressed before it is first drawn.
    Player* p = Level::CurrentPlayer();
    // Remembering the last dressed character keeps this to one Dress for each; a choice made later
    // reaches the same character through Choose.
    if (p && p != dressed_.get()) {
        Dress(*p);
        dressed_ = p;
    }
}

// Keeps tiles_[i] matched to items[i], which RefreshTiles and the button listeners rely on. It
// appends to tiles_, so it is meant to run once, from Start.
void M_Shop::BuildTiles() {
    if (items.empty() || !Require(*this, tileTemplate, "tileTemplate")) return;
    int perKind[2] = {0, 0};
    int countOf[2] = {0, 0};
    // Counted ahead of the layout, since the width of a grid depends on how many items of its kind
    // there are.
    for (const ShopItem& item : items) ++countOf[item.kind == ShopKind::Look ? 0 : 1];
    for (size_t i = 0; i < items.size(); ++i) {
        const ShopItem& item = items[i];
        const int k = item.kind == ShopKind::Look ? 0 : 1;
        const Ref<Transform>& grid = k == 0 ? lookGrid : trailGrid;
        GameObject* tile = Require(*this, grid, k == 0 ? "lookGrid" : "trailGrid")
                               ? Instantiate(world(), *tileTemplate, grid.get())
                               : nullptr;
        // An entry is added even when the grid is missing and the tile is null; skipping it would
        // shift the later tiles onto the wrong items.
        tiles_.emplace_back(tile);
        if (!tile) continue;
        tile->name = "Tile_" + item.id;
        const int slot = perKind[k]++;
        // A kind with fewer items than columns gets a narrower grid, so its single row is still
        // centred. The lower bound of 1 keeps the division below valid when columns is 0 or less.
        const int cols = std::max(1, std::min(columns, countOf[k]));
        const int col = slot % cols, row = slot / cols;
        // Columns are centred around x = 0 and rows run downwards. With six items, 4 columns and
        // the default spacing, slot 5 is column 1 of row 1: x = (1 - 1.5) * 230 = -115 and y =
        // -235.
        if (auto* rt = tile->GetComponent<RectTransform>())
            rt->SetAnchoredPosition(
                {(static_cast<float>(col) - 0.5f * static_cast<float>(cols - 1)) * tileSpacing.x,
                 -static_cast<float>(row) * tileSpacing.y});
        if (Image* swatch = Part<Image>(*tile, "Swatch"))
            swatch->color = Opaque(k == 0 ? item.bodyColor : item.trailStart);
        if (Image* accent = Part<Image>(*tile, "Accent"))
            accent->color = Opaque(k == 0 ? item.accentColor : item.trailEnd);
        if (Image* hat = Part<Image>(*tile, "Hat")) {
            hat->sprite = item.icon;
            // Trails and hatless looks that have no icon hide the image instead of showing an
            // empty one.
            hat->gameObject().SetActive(item.icon != nullptr);
        }
        if (Label* name = Part<Label>(*tile, "Name")) name->SetText(item.name);
        if (Label* price = Part<Label>(*tile, "Price/Amount"))
            price->SetText(M_Gold::FormatGold(item.price));
        if (auto* button = tile->GetComponent<Button>()) {
            const int index = static_cast<int>(i);
            // The position is captured by value, so each button keeps its own; the order of items
            // must not change once the tiles are built.
            button->AddListener([this, index] { Choose(index); });
        }
    }
}

void M_Shop::RefreshTiles() {
    // Both results are positions in the one list and Chosen has checked their kind, so the loop
    // can compare a tile with both without asking which kind it is.
    const int look = Chosen(ShopKind::Look), trail = Chosen(ShopKind::Trail);
    M_Gold* gold = M_Gold::I();
    // Without a gold manager the total counts as 0, which tints every price above 0.
    const int total = gold ? gold->TotalGold() : 0;
    // Both bounds are needed: tiles_ stays empty when BuildTiles gave up early.
    for (size_t i = 0; i < tiles_.size() && i < items.size(); ++i) {
        GameObject* tile = tiles_[i].get();
        if (!tile) continue;
        const int index = static_cast<int>(i);
        const bool owned = Owns(index);
        const bool chosen = index == look || index == trail;
        ShowPart(*tile, "Frame", chosen);
        ShowPart(*tile, "Price", !owned);
        ShowPart(*tile, "State", owned);
        if (Label* state = Part<Label>(*tile, "State")) state->SetText(chosen ? "IN USE" : "OWNED");
        // A price equal to the total still counts as within reach: with 250 gold, a price of 250
        // stays white and 251 turns reddish.
        if (Label* price = Part<Label>(*tile, "Price/Amount"))
            price->color = total >= items[i].price ? Color::White() : Color{1.0f, 0.6f, 0.6f, 1.0f};
    }
}

// Reads one item of the scene data. Only the id is required; other absent keys leave the value v
// already has. On failure err names the key, and v may be partly filled.
bool FieldCodec<ShopItem>::Read(const Json& j, ShopItem& v, LoadContext& ctx, std::string& err) {
    // The comma operator sets err first and then returns false; the later failures use the same
    // form.
    if (!j.is_object())
        return err = "expected a shop item {\"id\", \"name\", \"kind\", \"price\"}", false;
    // An absent key is a success, not an error, which is what makes the keys optional.
    auto text = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (FieldCodec<std::string>::Read(j[key], out, ctx, err)) return true;
        err = std::string(key) + ": " + err;
        return false;
    };
    auto colour = [&](const char* key, Color& out) {
        if (!j.contains(key)) return true;
        if (FieldCodec<Color>::Read(j[key], out, ctx, err)) return true;
        err = std::string(key) + ": " + err;
        return false;
    };
    // The chain stops at the first failure, so err describes that key and is not overwritten by a
    // later one.
    if (!text("id", v.id) || !text("name", v.name) || !text("hat", v.hat)) return false;
    // Owns and Choose build the stored key from the id, so items without one would all share the
    // bare prefix.
    if (v.id.empty()) return err = "id: expected a name for the stored key", false;
    // An item without a kind is a look; any other spelling than the two known ones is refused
    // below.
    std::string kind = "look";
    if (!text("kind", kind)) return false;
    if (kind != "look" && kind != "trail")
        return err = "kind: expected \"look\" or \"trail\"", false;
    v.kind = kind == "look" ? ShopKind::Look : ShopKind::Trail;
    if (j.contains("price") && !FieldCodec<int>::Read(j["price"], v.price, ctx, err))
        return err = "price: " + err, false;
    // Owns treats anything at or below 0 as free, so a mistyped negative price would give the item
    // away.
    if (v.price < 0) return err = "price: expected 0 or more", false;
    if (!colour("body", v.bodyColor) || !colour("accent", v.accentColor) ||
        !colour("trailStart", v.trailStart) || !colour("trailEnd", v.trailEnd))
        return false;
    if (j.contains("icon") &&
        !FieldCodec<std::shared_ptr<Sprite>>::Read(j["icon"], v.icon, ctx, err))
        return err = "icon: " + err, false;
    return true;
}

ZEL_COMPONENT(M_Shop) {
    r.Field("items", &M_Shop::items);
    r.Field("panel", &M_Shop::panel);
    r.Field("lookGrid", &M_Shop::lookGrid);
    r.Field("trailGrid", &M_Shop::trailGrid);
    r.Field("tileTemplate", &M_Shop::tileTemplate);
    r.Field("tileSpacing", &M_Shop::tileSpacing);
    r.Field("columns", &M_Shop::columns);
    r.Field("notice", &M_Shop::notice);
    r.Method("OpenShop", &M_Shop::OpenShop);
    r.Method("CloseShop", &M_Shop::CloseShop);
}

}  // namespace zel
