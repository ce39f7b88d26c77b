// Interface layout, pointer routing and the overlay pass.
#include "engine/ui/UiModule.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRenderer.h"

namespace zel {

namespace {
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

UiModule::UiModule(World& w) : WorldModule(w) {
    // The input module must exist first so its slot reads the pointer before ours runs.
    // Presses it sees on an element stay the interface's: no game drag comes of them.
    w.Module<zel::Input>().SetInterfaceHitTest([this](Vec2 px) { return IsPointerOverUi(px); });
    const char* env = std::getenv("ZELVORA_FONT");
    fontPath_ = env && *env ? env : kDefaultFont;
}

UiModule::~UiModule() {
    if (auto* in = world().FindModule<zel::Input>()) in->SetInterfaceHitTest(nullptr);
}

void UiModule::SetFontPath(std::string path) {
    fontPath_ = std::move(path);
    font_.reset();
    fontFailed_ = false;
}

const Font* UiModule::font() {
    if (!font_ && !fontFailed_) {
        std::string error;
        font_ = Font::Load(fontPath_, error);
        if (!font_) {
            fontFailed_ = true;
            Log::Error("interface: " + error + " (set ZELVORA_FONT to a .ttf file)");
        }
    }
    return font_.get();
}

void UiModule::Collect() {
    items_.clear();
    canvases_.clear();
    world().scene().FindObjectsOfType<Canvas>(canvases_);
    // A canvas inside another canvas is laid out as part of the outer one.
    std::erase_if(canvases_, [](Canvas* c) {
        Transform* p = c->transform().parent();
        return !c->enabled() || (p && p->gameObject().GetComponentInParent<Canvas>());
    });
    // Insertion sort: stable, in place (std::stable_sort allocates), and there are few.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j]->sortingOrder < canvases_[j - 1]->sortingOrder;
             --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Canvas* c : canvases_) Visit(c->gameObject(), c->RootRect(screen));
}

void UiModule::Visit(GameObject& go, const UiRect& parent) {
    if (!go.activeSelf()) return;
    UiRect rect = parent;
    // The canvas object itself fills the screen; elements below lay out from it.
    auto* rt = go.GetComponent<RectTransform>();
    if (rt && !go.GetComponent<Canvas>()) rect = rt->Resolve(parent);
    for (auto& c : go.components()) {
        if (!c->enabled() || c->IsDestroyPending()) continue;
        Component* p = c.get();
        if (dynamic_cast<Image*>(p))
            items_.push_back({Item::kImage, p, rect});
        else if (dynamic_cast<Label*>(p))
            items_.push_back({Item::kLabel, p, rect});
        else if (dynamic_cast<Button*>(p))
            items_.push_back({Item::kButton, p, rect});
    }
    for (Transform* child : go.transform().children()) Visit(child->gameObject(), rect);
}

const UiModule::Item* UiModule::HitTest(Vec2 px) {
    Collect();
    // Last drawn is on top: it gets the pointer first.
    for (size_t i = items_.size(); i-- > 0;) {
        const Item& it = items_[i];
        bool catches = it.kind == Item::kButton
                           ? static_cast<Button*>(it.component)->interactable
                           : static_cast<Graphic*>(it.component)->raycastTarget;
        if (catches && it.rect.ContainsScreen(px)) return &it;
    }
    return nullptr;
}

Button* UiModule::ButtonAt(Vec2 px) {
    const Item* hit = HitTest(px);
    if (!hit) return nullptr;
    // A picture or text inside a button presses that button.
    for (Transform* t = &hit->component->transform(); t; t = t->parent()) {
        auto* b = t->gameObject().GetComponent<Button>();
        if (b && b->enabled() && b->interactable && !b->IsDestroyPending()) return b;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

bool UiModule::IsPointerOverUi(Vec2 px) {
    return HitTest(px) != nullptr;
}

void UiModule::PointerDown(Vec2 px) {
    pressed_ = ButtonAt(px);
    pressedOver_ = pressed_ != nullptr;
}

void UiModule::PointerUp(Vec2 px) {
    Ref<Button> pressed = pressed_;
    pressed_ = nullptr;
    pressedOver_ = false;
    if (!pressed) return;
    // Released elsewhere: the press slid off and nothing is called.
    if (ButtonAt(px) == pressed.get()) pressed->Click();
}

void UiModule::PointerMove(Vec2 px) {
    if (pressed_) pressedOver_ = ButtonAt(px) == pressed_.get();
}

Button* UiModule::heldButton() const {
    return pressedOver_ ? pressed_.get() : nullptr;
}

void UiModule::CancelPointer() {
    pressed_ = nullptr;
    pressedOver_ = false;
}

void UiModule::Input() {
    auto& in = world().Module<zel::Input>();
    if (in.GetMouseButtonDown(0))
        PointerDown(in.mousePosition());
    else if (pressed_ && in.GetMouseButton(0))
        PointerMove(in.mousePosition());
    if (in.GetMouseButtonUp(0)) PointerUp(in.mousePosition());
}

void UiModule::RenderOverlay() {
    // No GPU context (null renderer, logic tests): nothing to draw into.
    SDL_GLContext ctx = SDL_GL_GetCurrentContext();
    if (!ctx) return;
    Collect();
    if (items_.empty()) return;
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    renderer_->Draw(items_, font(), heldButton(), ctx, Screen::width(), Screen::height());
}

}  // namespace zel
