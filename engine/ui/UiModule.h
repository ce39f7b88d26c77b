// The interface overlay: lays out every canvas each frame, routes the pointer to buttons in
// the input phase and draws images and labels on top of the cameras' image.
#pragma once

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

    // Lays out all canvases for the current screen size into items().
    void Collect();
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
    void Visit(GameObject& go, const UiRect& parent);
    const Item* HitTest(Vec2 px);

    std::vector<Item> items_;
    std::vector<Canvas*> canvases_;
    Ref<Button> pressed_;
    bool pressedOver_ = false;
    std::string fontPath_;
    std::unique_ptr<Font> font_;
    bool fontFailed_ = false;
    std::unique_ptr<UiRenderer> renderer_;
};

}  // namespace zel
