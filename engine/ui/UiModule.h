// The interface overlay: lays out every canvas each frame, routes the pointer to buttons in
// the input phase and draws images and labels on top of the cameras' image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/run/WorldModule.h"
#include "engine/scene/Object.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace zel {

class Button;
class Canvas;
class Component;
class GameObject;
class Graphic;
class UiRenderer;

class UiModule : public WorldModule {
public:
    explicit UiModule(World& w);
    ~UiModule() override;

    // One laid-out element, in drawing order (later ones on top).
    struct Item {
        enum Kind { kImage, kLabel, kButton };
        Kind kind;
        Component* component;  // valid for the frame it was collected in
        UiRect rect;
    };

    // Pointer handling, in screen pixels from the lower-left corner. Input() feeds these from
    // the input module; tests may call them directly.
    void PointerDown(Vec2 px);
    void PointerUp(Vec2 px);
    // The pressed button is forgotten (the pointer left the game, the scene changed).
    void CancelPointer();
    // An element that catches the pointer lies under this point.
    bool IsPointerOverUi(Vec2 px);
    // The button a press at this point would go to, or null.
    Button* ButtonAt(Vec2 px);
    // The pointer moved while held: the pressed button shows as held only while under it.
    void PointerMove(Vec2 px);
    // The button held down under the pointer right now (drawn with its pressed tint).
    Button* heldButton() const;

    // Lays out the enabled elements of enabled canvases for the current screen size into
    // items(), in drawing order.
    void Collect();

    // Kept by the elements and canvases themselves, so nothing walks the scene to find them:
    // images, labels and buttons while enabled, canvases while they exist.
    void AddElement(Component& element);
    void RemoveElement(Component& element);
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    size_t elementCount() const { return elements_.size(); }
    const std::vector<Item>& items() const { return items_; }

    // The font every label uses. Its path comes from ZELVORA_FONT, else the system's DejaVu
    // Sans Bold; setting it reloads on next use.
    const std::string& fontPath() const { return fontPath_; }
    void SetFontPath(std::string path);
    // Null (after one error in the log) when the font cannot be loaded.
    const Font* font();

    void Input() override;
    void RenderOverlay() override;
    void SceneUnloaded() override { CancelPointer(); }

private:
    // Elements nested deeper below their canvas are not laid out.
    static constexpr int kMaxDepth = 32;
    // Drawing order: the canvas (by sorting order, then creation), then the element's place in
    // the hierarchy below it, then its place among its object's components.
    struct Order {
        int sortingOrder = 0;
        int canvasIndex = 0;
        int length = 0;
        uint16_t path[kMaxDepth + 2];
        bool operator<(const Order& o) const;
    };
    bool Place(Component& element, Vec2 screen, Item& item, Order& order) const;
    const Item* HitTest(Vec2 px);

    std::vector<Item> items_;
    std::vector<Order> orders_;  // parallel to items_ while collecting
    std::vector<Component*> elements_;
    std::vector<Canvas*> canvases_;  // creation order
    Ref<Button> pressed_;
    bool pressedOver_ = false;
    std::string fontPath_;
    std::unique_ptr<Font> font_;
    bool fontFailed_ = false;
    std::unique_ptr<UiRenderer> renderer_;
};

}  // namespace zel
