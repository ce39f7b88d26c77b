// Pointer and touch state and drag-gesture events, built from SDL events and injected input.
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"

namespace zel {

// Turns SDL events and injected input into pointer, button, key and drag state for one frame at a
// time. HandleEvent and the Inject methods for pointers and scrolls only queue actions;
// RunInputPhase clears last frame's edges, pumps SDL, swaps the queues in, and passes each action
// through Bound, the observer and Apply. It then builds the touch list and calls the drag
// listeners. Devices, tests and replays share this path, so they obey the same rules. The slots of
// pointers_ carry state across frames, and a slot's index is the finger index callers see.
static_assert(std::is_same_v<KeyCode, SDL_Keycode>);
// Input.h repeats SDL's key type and codes to avoid including SDL, so a mismatch has to stop the
// build here.
static_assert(key::kUnknown == SDLK_UNKNOWN && key::kEscape == SDLK_ESCAPE &&
              key::kBack == SDLK_AC_BACK);

namespace {

// SDL numbers the middle button 2 and the right one 3, while callers here use 1 for right and 2
// for middle. Other buttons give -1, and HandleEvent drops them.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

bool ValidButton(int b) {
    return b >= 0 && b < Input::kMaxButtons;
}

}  // namespace

Input::Input(World& world) : detail::InputSlot(world, module_order::kInput) {
    actions_.reserve(64);
    injected_.reserve(64);
    dragListeners_.Reserve(8);
}

Input::~Input() = default;

Input& Input::Current() {
    return World::Current().Module<Input>();
}

bool Input::GetMouseButton(int b) const {
    return ValidButton(b) && held_[size_t(b)];
}
bool Input::GetMouseButtonDown(int b) const {
    return ValidButton(b) && pressed_[size_t(b)];
}
bool Input::GetMouseButtonUp(int b) const {
    return ValidButton(b) && released_[size_t(b)];
}

bool Input::LosesFocus(const SDL_Event& e) {
    // A phone sends the app to the background; a desktop hides, minimises or covers the window.
    if (e.type == SDL_APP_WILLENTERBACKGROUND) return true;
    if (e.type != SDL_WINDOWEVENT) return false;
    return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
           e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN;
}

bool Input::GetKeyDown(KeyCode key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Input::InjectPointerDown(Vec2 pos, int button) {
    injected_.push_back({ActionKind::Down, true, button, 0, 0, pos});
}
void Input::InjectPointerMove(Vec2 pos) {
    injected_.push_back({ActionKind::Move, true, 0, 0, 0, pos});
}
void Input::InjectPointerUp(Vec2 pos, int button) {
    injected_.push_back({ActionKind::Up, true, button, 0, 0, pos});
}
void Input::InjectFingerDown(int64_t fingerId, Vec2 pos) {
    injected_.push_back({ActionKind::Down, false, 0, 0, fingerId, pos});
}
void Input::InjectFingerMove(int64_t fingerId, Vec2 pos) {
    injected_.push_back({ActionKind::Move, false, 0, 0, fingerId, pos});
}
void Input::InjectFingerUp(int64_t fingerId, Vec2 pos) {
    injected_.push_back({ActionKind::Up, false, 0, 0, fingerId, pos});
}
void Input::InjectScroll(Vec2 delta) {
    injected_.push_back({ActionKind::Scroll, true, 0, 0, 0, delta});
}

// With a window of 540 by 960 points on a 1080 by 1920 screen the scale is 2, so the point (100,
// 50) becomes (200, 1820): y is turned over to count from the bottom. Without a window the scale
// stays 1.
Vec2 Input::MousePixels(uint32_t windowId, int x, int y) const {
    // SDL reports the mouse in window points; the screen is measured in drawable pixels.
    float sx = 1.0f, sy = 1.0f;
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    return {static_cast<float>(x) * sx,
            static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

void Input::HandleEvent(const SDL_Event& e) {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // the finger event counts instead
            int b = ButtonIndex(e.button.button);
            if (b < 0) return;
            ActionKind k = e.type == SDL_MOUSEBUTTONDOWN ? ActionKind::Down : ActionKind::Up;
            injected_.push_back(
                {k, true, b, 0, 0, MousePixels(e.button.windowID, e.button.x, e.button.y)});
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            injected_.push_back({ActionKind::Move, true, 0, 0, 0,
                                 MousePixels(e.motion.windowID, e.motion.x, e.motion.y)});
            return;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // A flipped wheel reports its amounts with the sign reversed; this turns them back.
            float s = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            injected_.push_back({ActionKind::Scroll, true, 0, 0, 0,
                                 Vec2(e.wheel.preciseX * s, e.wheel.preciseY * s)});
            return;
        }
        case SDL_KEYDOWN:
            // A held key makes SDL send repeats; without this test GetKeyDown would report a new
            // press for each.
            if (!e.key.repeat) keysPending_.push_back(e.key.keysym.sym);
            return;
        // On a 1080 by 1920 screen a finger at (0.25, 0.25) becomes (270, 1440).
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            ActionKind k = e.type == SDL_FINGERDOWN ? ActionKind::Down
                           : e.type == SDL_FINGERUP ? ActionKind::Up
                                                    : ActionKind::Move;
            // Finger coordinates are normalised to the window, origin top-left.
            Vec2 pos(e.tfinger.x * w, (1.0f - e.tfinger.y) * h);
            injected_.push_back({k, false, 0, e.tfinger.touchId, e.tfinger.fingerId, pos});
            return;
        }
        default:
            return;
    }
}

void Input::RunInputPhase() {
    BeginFrame();
    // Without SDL video there is no queue to pump, but injected input below still works.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            PlatformEvents::Dispatch(e);
            if (LosesFocus(e)) focusLostPending_ = true;
            if (devicesEnabled_) HandleEvent(e);
        }
    }
    // Comes after the pump so that a key read just now counts in this frame. The swap leaves last
    // frame's keys in keysPending_, which must be cleared or they would come back next frame.
    std::swap(keysDown_, keysPending_);
    keysPending_.clear();
    focusLost_ = focusLostPending_;
    focusLostPending_ = false;
    // Swap so that input injected by the handlers below waits for the next frame.
    std::swap(actions_, injected_);
    for (Action& a : actions_) {
        // Done right before each action applies, because the fallback position depends on the
        // actions before it. The observer gets the bounded values, so a recording holds what was
        // really applied.
        Bound(a);
        if (observer_) observer_(a);
        Apply(a);
    }
    actions_.clear();
    BuildTouchList();
    DeliverDrags();
}

void Input::BeginFrame() {
    pressed_.fill(false);
    released_.fill(false);
    scrollDelta_ = Vec2(0.0f);
    framePosition_ = mousePosition_;
    for (Pointer& p : pointers_) {
        if (!p.used) continue;
        if (!p.down) {
            p = Pointer{};  // lifted last frame: the index is free again
            continue;
        }
        p.phase = TouchPhase::Stationary;
        p.frameDelta = Vec2(0.0f);
        p.dragDelta = Vec2(0.0f);
    }
}

// Matches only pointers still down, so a finger lifted and pressed again within one frame opens a
// second slot and the first keeps its Ended phase. The mouse has a single pointer, so its ids are
// not compared.
Input::Pointer* Input::FindPointer(bool mouse, int64_t touchId, int64_t fingerId) {
    for (Pointer& p : pointers_)
        if (p.used && p.down && p.mouse == mouse &&
            (mouse || (p.touchId == touchId && p.fingerId == fingerId)))
            return &p;
    return nullptr;
}

Input::Pointer* Input::OpenPointer(bool mouse, int64_t touchId, int64_t fingerId, Vec2 pos) {
    for (Pointer& p : pointers_) {
        if (p.used) continue;
        p = Pointer{};
        p.used = p.down = true;
        p.mouse = mouse;
        p.touchId = touchId;
        p.fingerId = fingerId;
        p.pos = pos;
        p.phase = TouchPhase::Began;
        // Without an installed test, no press counts as being over the interface.
        p.overInterface = interfaceHitTest_ && interfaceHitTest_(pos);
        return &p;
    }
    return nullptr;  // more fingers than we track: the extra ones are ignored
}

// Movements add up: going from (0, 0) to (3, 0) and then (3, 4) in one frame gives a delta of (3,
// 4). A pointer that began this frame keeps the phase Began even when it moves.
void Input::MovePointer(Pointer& p, Vec2 pos) {
    Vec2 d = pos - p.pos;
    p.frameDelta += d;
    p.dragDelta += d;
    p.pos = pos;
    if (p.phase == TouchPhase::Stationary && (d.x != 0.0f || d.y != 0.0f))
        p.phase = TouchPhase::Moved;
}

void Input::PressButton(int b, Vec2 pos) {
    if (!ValidButton(b)) return;
    mousePosition_ = pos;
    // Pressing a held button again updates the position but makes no second pressed edge.
    if (held_[size_t(b)]) return;
    held_[size_t(b)] = true;
    pressed_[size_t(b)] = true;
}

// A press and release within one frame leave both edges set and held_ false, so a quick click is
// not lost.
void Input::ReleaseButton(int b, Vec2 pos) {
    if (!ValidButton(b)) return;
    mousePosition_ = pos;
    if (!held_[size_t(b)]) return;
    held_[size_t(b)] = false;
    released_[size_t(b)] = true;
}

// Treats each axis alone: an x of 2000000 becomes 1000000, while a y that is nan becomes the last
// y. A new finger has no pointer yet and falls back to the mouse position.
void Input::Bound(Action& a) {
    Vec2 last(0.0f);
    if (a.kind != ActionKind::Scroll) {
        const Pointer* p = FindPointer(a.mouse, a.touchId, a.fingerId);
        last = p ? p->pos : mousePosition_;
    }
    for (int i = 0; i < 2; ++i)
        a.pos[i] = std::isfinite(a.pos[i]) ? std::clamp(a.pos[i], -kMaxCoordinate, kMaxCoordinate)
                                           : last[i];
}

void Input::Apply(const Action& a) {
    if (a.kind == ActionKind::Scroll) {
        scrollDelta_ += a.pos;
        return;
    }
    if (a.mouse) {
        Pointer* p = FindPointer(true, 0, 0);
        switch (a.kind) {
            case ActionKind::Down:
                PressButton(a.button, a.pos);
                // Only the left button opens a pointer, which lets a mouse drag act like a finger;
                // other buttons change just the button state.
                if (a.button == 0 && !p) OpenPointer(true, 0, 0, a.pos);
                break;
            case ActionKind::Move:
                mousePosition_ = a.pos;
                if (p) MovePointer(*p, a.pos);
                break;
            case ActionKind::Up:
                ReleaseButton(a.button, a.pos);
                if (a.button == 0 && p) {
                    // The last step is taken before the pointer closes, so movement that arrives
                    // with the release still reaches the drag listeners.
                    MovePointer(*p, a.pos);
                    p->down = false;
                    p->phase = TouchPhase::Ended;
                }
                break;
            default:
                break;
        }
        return;
    }
    Pointer* p = FindPointer(false, a.touchId, a.fingerId);
    switch (a.kind) {
        case ActionKind::Down: {
            if (p) {  // a repeated down for a finger we hold: treat as a move
                MovePointer(*p, a.pos);
                break;
            }
            p = OpenPointer(false, a.touchId, a.fingerId, a.pos);
            if (!p) break;
            // Looks at the fingers as well as the button, since a mouse release can clear button 0
            // while the driving finger is still down. When that finger lifts, one already down
            // does not take over; a later press can.
            bool mouseTaken = held_[0];
            for (const Pointer& o : pointers_)
                if (o.used && o.down && o.drivesMouse) mouseTaken = true;
            if (!mouseTaken) {
                p->drivesMouse = true;
                PressButton(0, a.pos);
            }
            break;
        }
        case ActionKind::Move:
            if (!p) break;
            MovePointer(*p, a.pos);
            if (p->drivesMouse) mousePosition_ = a.pos;
            break;
        case ActionKind::Up:
            if (!p) break;
            MovePointer(*p, a.pos);
            p->down = false;
            p->phase = TouchPhase::Ended;
            if (p->drivesMouse) ReleaseButton(0, a.pos);
            break;
        default:
            break;
    }
}

void Input::BuildTouchList() {
    touchCount_ = 0;
    for (size_t i = 0; i < pointers_.size(); ++i) {
        const Pointer& p = pointers_[i];
        // The mouse takes a slot but is not a touch, so with the mouse in slot 0 the first finger
        // has index 1.
        if (!p.used || p.mouse) continue;
        touches_[size_t(touchCount_++)] =
            Touch{static_cast<int>(i), p.pos, p.frameDelta, p.phase, p.overInterface};
    }
}

bool Input::PressBeganOverInterface(int fingerIndex) const {
    if (fingerIndex < 0 || fingerIndex >= kMaxPointers) return false;
    const Pointer& p = pointers_[size_t(fingerIndex)];
    return p.used && p.overInterface;
}

int Input::AddDragMoveListener(Component& owner, DragMoveHandler handler) {
    return dragListeners_.Add(std::move(handler), Ref<Component>(owner));
}

void Input::RemoveDragMoveListener(int id) {
    dragListeners_.Remove(id);
}

void Input::DeliverDrags() {
    for (size_t i = 0; i < pointers_.size(); ++i) {
        Pointer& p = pointers_[i];
        // The delta is the frame's sum, so a move and its exact opposite send no event.
        if (!p.used || (p.dragDelta.x == 0.0f && p.dragDelta.y == 0.0f)) continue;
        // Copied and reset before the callback, so the handler gets this frame's values whatever
        // it does to the input state.
        const Vec2 pos = p.pos, delta = p.dragDelta;
        p.dragDelta = Vec2(0.0f);
        if (p.overInterface) continue;
        dragListeners_.Invoke(static_cast<int>(i), pos, delta);
    }
}

}  // namespace zel
