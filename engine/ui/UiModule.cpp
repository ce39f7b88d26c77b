// Interface layout, pointer routing and the overlay pass.
#include "engine/ui/UiModule.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/GpuDevice.h"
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

UiModule::UiModule(World& w) : WorldModule(w, module_order::kInterface) {
    // Presses the input module sees on an element stay the interface's: no game drag comes of
    // them. (Its slot runs before ours by module order, whoever was made first.)
    w.Module<zel::Input>().SetInterfaceHitTest([this](Vec2 px) { return IsPointerOverUi(px); });
    items_.reserve(128);  // a menu's worth: collecting allocates nothing after that
    orders_.reserve(128);
    elements_.reserve(128);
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
        // The bake is kept in the data folder: later starts read it instead of baking again.
        font_ = Font::Load(fontPath_, error, Application::CacheFolder(world()));
        if (!font_) {
            fontFailed_ = true;
            Log::Error("interface: " + error + " (set ZELVORA_FONT to a .ttf file)");
        }
    }
    return font_.get();
}

void UiModule::AddElement(Component& element) {
    if (std::find(elements_.begin(), elements_.end(), &element) == elements_.end())
        elements_.push_back(&element);
}

void UiModule::RemoveElement(Component& element) {
    std::erase(elements_, &element);
}

void UiModule::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UiModule::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

bool UiModule::Order::operator<(const Order& o) const {
    if (sortingOrder != o.sortingOrder) return sortingOrder < o.sortingOrder;
    if (canvasIndex != o.canvasIndex) return canvasIndex < o.canvasIndex;
    // A parent's elements before its children's: a shorter prefix comes first.
    return std::lexicographical_compare(path, path + length, o.path, o.path + length);
}

// The element's rectangle, laid out from its outermost canvas down, and its drawing order.
bool UiModule::Place(Component& element, Vec2 screen, Item& item, Order& order) const {
    if (!element.enabled() || element.IsDestroyPending() ||
        !element.gameObject().activeInHierarchy())
        return false;
    std::array<Transform*, kMaxDepth + 1> chain;
    int n = 0, canvasAt = -1;
    Canvas* canvas = nullptr;
    for (Transform* t = &element.transform(); t; t = t->parent()) {
        if (n > kMaxDepth) return false;
        chain[static_cast<size_t>(n)] = t;
        // A canvas inside another is laid out as part of the outer one.
        if (auto* c = t->gameObject().GetComponent<Canvas>()) canvas = c, canvasAt = n;
        ++n;
    }
    if (!canvas || !canvas->enabled()) return false;
    UiRect rect = canvas->RootRect(screen);
    order.length = 0;
    for (int k = canvasAt - 1; k >= 0; --k) {
        Transform& t = *chain[static_cast<size_t>(k)];
        auto* rt = t.gameObject().GetComponent<RectTransform>();
        if (rt && !t.gameObject().GetComponent<Canvas>()) rect = rt->Resolve(rect);
        order.path[order.length++] = static_cast<uint16_t>(t.GetSiblingIndex() + 1);
    }
    // An object's own elements (0, then their component index) before its children's (1 + ...).
    order.path[order.length++] = 0;
    const auto& comps = element.gameObject().components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == &element) order.path[order.length++] = static_cast<uint16_t>(i);
    order.sortingOrder = canvas->sortingOrder;
    order.canvasIndex =
        static_cast<int>(std::find(canvases_.begin(), canvases_.end(), canvas) - canvases_.begin());
    Component* p = &element;
    item.component = p;
    item.rect = rect;
    item.kind = dynamic_cast<Image*>(p)   ? Item::kImage
                : dynamic_cast<Label*>(p) ? Item::kLabel
                                          : Item::kButton;
    return true;
}

void UiModule::Collect() {
    items_.clear();
    orders_.clear();
    Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Item item{};
    Order order{};
    for (Component* e : elements_) {
        if (!Place(*e, screen, item, order)) continue;
        // Insertion into place: stable, in place (std::stable_sort allocates), and the list is
        // nearly in order already.
        size_t at = items_.size();
        items_.push_back(item);
        orders_.push_back(order);
        for (; at > 0 && orders_[at] < orders_[at - 1]; --at) {
            std::swap(orders_[at], orders_[at - 1]);
            std::swap(items_[at], items_[at - 1]);
        }
    }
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
        if (b && b->Pressable()) return b;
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
    // No GPU (null renderer, logic tests): nothing to draw into.
    if (Gpu().isNull()) return;
    Collect();
    if (items_.empty()) return;
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    renderer_->Draw(items_, font(), heldButton(), Screen::width(), Screen::height());
}

}  // namespace zel
