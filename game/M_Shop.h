// M_Shop: the shop of character looks and trail colours, bought with gold. Owned items and the
// chosen look and trail live in the stored preferences; the chosen look is put on every
// character as it is created, and on the current one at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/FieldCodec.h"
#include "game/Manager.h"

namespace zel {

class Player;
class Sprite;
class Template;
class Toast;

enum class ShopKind { Look, Trail };

struct ShopItem {
    std::string id;  // names its stored key; never changes once shipped
    std::string name;
    ShopKind kind = ShopKind::Look;
    int price = 0;  // 0: owned from the start
    // A look: the body and shorts colours and a hat ("" none, else the hat object's suffix).
    Color bodyColor = Color::White();
    Color accentColor = Color::White();
    std::string hat;
    std::shared_ptr<Sprite> icon;  // shown on its tile (the hat)
    // A trail: its colour at the hands and at its tail.
    Color trailStart = Color::White();
    Color trailEnd{1, 1, 1, 0};
};

class M_Shop : public Manager<M_Shop, ManagerStore::OnCreate> {
public:
    static void Describe(TypeBuilder<M_Shop>& r);
    static constexpr const char* kOwnedPrefix = "ShopOwned_";
    static constexpr const char* kLookKey = "ShopLook";
    static constexpr const char* kTrailKey = "ShopTrail";

    std::vector<ShopItem> items;
    // The shop panel; the tiles are made from `tileTemplate` into the two grids.
    Ref<GameObject> panel;
    Ref<Transform> lookGrid;
    Ref<Transform> trailGrid;
    std::shared_ptr<Template> tileTemplate;
    Vec2 tileSpacing{230.0f, 235.0f};
    int columns = 4;
    // Says "Not enough gold" and the like.
    Ref<Toast> notice;

    bool Owns(int index) const;
    // The chosen item of a kind: the stored choice when it is an owned item of that kind,
    // otherwise the first free one.
    int Chosen(ShopKind kind) const;
    // A tap on an item: an owned one is put on, another is bought when the gold reaches.
    void Choose(int index);

    void OpenShop();
    void CloseShop();
    // Puts the chosen look and trail on a character.
    void Dress(Player& player) const;

    void Start() override;
    void Update() override;

private:
    void BuildTiles();
    void RefreshTiles();
    std::vector<Ref<GameObject>> tiles_;
    Ref<Player> dressed_;
};

template <>
struct FieldCodec<ShopItem> {
    // {"id", "name", "kind": "look" | "trail", "price", "body", "accent", "hat",
    //  "trailStart", "trailEnd"}
    static bool Read(const Json& j, ShopItem& v, LoadContext& ctx, std::string& err);
};

}  // namespace zel
