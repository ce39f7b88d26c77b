// Pointer and touch state and drag-gesture events. Once per frame, in the input phase, the
// module pumps SDL's queue (hands each event to PlatformEvents), applies injected test input,
// and then delivers the drag-move events of the frame, so listeners see them before Update.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/run/WorldModule.h"
#include "engine/scene/Component.h"

// SDL's types stay in the module's sources; callers name keys by the constants below.
union SDL_Event;

namespace zel {

// A key, by SDL's key code (SDL_Keycode); the keys the game reads are named here.
using KeyCode = int32_t;
namespace key {
inline constexpr KeyCode kUnknown = 0;
inline constexpr KeyCode kEscape = 27;
inline constexpr KeyCode kBack = 0x4000010E;  // a phone's Back button (SDLK_AC_BACK)
}  // namespace key

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;          // the finger index: 0 for the first finger down, lowest free index
    Vec2 position{0.0f};       // pixels, origin at the bottom-left of the screen
    Vec2 deltaPosition{0.0f};  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
    bool beganOverInterface = false;  // pressed on an interface element: not a game drag
};

namespace detail {
// A class cannot declare a member named like itself, so the Input slot is taken here.
class InputSlot : public WorldModule {
public:
    using WorldModule::WorldModule;
    void Input() final { RunInputPhase(); }

protected:
    virtual void RunInputPhase() = 0;
};
}  // namespace detail

class Input : public detail::InputSlot {
public:
    static constexpr int kMaxPointers = 10;  // fingers plus the mouse
    static constexpr int kMaxButtons = 5;
    // Positions and scroll amounts from any source (a device, a test, a replay) are kept within
    // this many pixels (or steps) either side, so every movement made from them stays finite;
    // a value that is not a finite number is replaced by the pointer's last position (for a
    // scroll, by none).
    static constexpr float kMaxCoordinate = 1e6f;

    explicit Input(World& world);
    ~Input() override;

    // The input of the current world.
    static Input& Current();

    // Buttons: 0 left (the first finger down reports as button 0 too), 1 right, 2 middle.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;  // pressed during this frame
    bool GetMouseButtonUp(int button) const;    // released during this frame
    // Pixels, origin at the bottom-left of the screen.
    Vec2 mousePosition() const { return mousePosition_; }
    // Pointer movement during this frame, pixels; wheel steps during this frame.
    Vec2 mouseDelta() const { return mousePosition_ - framePosition_; }
    Vec2 mouseScrollDelta() const { return scrollDelta_; }

    // Fingers down this frame, plus those lifted during it (phase Ended or Canceled).
    int touchCount() const { return touchCount_; }
    const Touch& GetTouch(int i) const {
        ZEL_ASSERT(i >= 0 && i < touchCount_, "touch index out of range");
        return touches_[static_cast<size_t>(i)];
    }

    // Keys pressed during this frame (Escape; a phone's Back is key::kBack).
    bool GetKeyDown(KeyCode key) const;
    // The window lost the focus during this frame: another window came in front, the window
    // was hidden or minimised, or the app went to the background. Arrives even while a replay
    // stands in for the devices.
    bool focusLost() const { return focusLost_; }
    // Whether an SDL event is one of those.
    static bool LosesFocus(const SDL_Event& e);

    // Test input, applied at the next input phase in the order given. Positions in pixels,
    // bottom-left origin. The pointer is mouse button 0; fingers are keyed by `fingerId`.
    void InjectPointerDown(Vec2 pos, int button = 0);
    void InjectPointerMove(Vec2 pos);
    void InjectPointerUp(Vec2 pos, int button = 0);
    void InjectFingerDown(int64_t fingerId, Vec2 pos);
    void InjectFingerMove(int64_t fingerId, Vec2 pos);
    void InjectFingerUp(int64_t fingerId, Vec2 pos);
    void InjectScroll(Vec2 delta);
    void InjectKeyDown(KeyCode key) { keysPending_.push_back(key); }
    void InjectFocusLost() { focusLostPending_ = true; }

    // One pointer event as the input phase applies it, whether a device or an injector made it:
    // what a recording keeps and a replay feeds back.
    enum class ActionKind : uint8_t { Down, Move, Up, Scroll };
    struct Action {
        ActionKind kind;
        bool mouse;
        int button;
        int64_t touchId;
        int64_t fingerId;
        Vec2 pos;  // pixels, bottom-left origin; the amount for Scroll
    };
    // Queues an event as it was observed, for the next input phase.
    void InjectAction(const Action& a) { injected_.push_back(a); }
    // Sees every event the input phase applies, in order, just before it is applied.
    void SetActionObserver(std::function<void(const Action&)> observer) {
        observer_ = std::move(observer);
    }
    // Off: the window's pointer events are dropped (a replay stands in for them); platform
    // events such as closing or resizing the window still arrive.
    void SetDevicesEnabled(bool on) { devicesEnabled_ = on; }

    // One SDL event into the pointer state (the pump calls this; exposed for tests). Mouse
    // events that SDL synthesises from touches are dropped: the touch itself counts.
    void HandleEvent(const SDL_Event& e);

    // Whether the press of this finger index (or the mouse's) began over the interface. Such
    // a pointer belongs to the interface for as long as it is held.
    bool PressBeganOverInterface(int fingerIndex) const;
    // The interface's hit test, asked once at each press. Installed by the interface module.
    using InterfaceHitTest = std::function<bool(Vec2 position)>;
    void SetInterfaceHitTest(InterfaceHitTest test) { interfaceHitTest_ = std::move(test); }

    // The drag-move event: once per frame for every finger (or the mouse with button 0 held,
    // as a finger) that moved, with its finger index, position and movement in pixels since
    // its previous step. A pointer whose press began over the interface is left out: sliding
    // off a button does not reach the game. The subscription ends when `owner` is destroyed
    // or on Remove.
    using DragMoveHandler = std::function<void(int fingerIndex, Vec2 position, Vec2 delta)>;
    int AddDragMoveListener(Component& owner, DragMoveHandler handler);
    template <class T>
    int AddDragMoveListener(T& owner, void (T::*method)(int, Vec2, Vec2)) {
        T* self = &owner;
        return AddDragMoveListener(
            owner, [self, method](int f, Vec2 p, Vec2 d) { (self->*method)(f, p, d); });
    }
    void RemoveDragMoveListener(int id);

protected:
    void RunInputPhase() override;

private:
    struct Pointer {
        bool used = false;
        bool down = false;
        bool mouse = false;
        bool drivesMouse = false;    // the finger that reports as mouse button 0
        bool overInterface = false;  // pressed on the interface
        int64_t touchId = 0;
        int64_t fingerId = 0;
        Vec2 pos{0.0f};
        Vec2 frameDelta{0.0f};
        Vec2 dragDelta{0.0f};
        TouchPhase phase = TouchPhase::Began;
    };
    void BeginFrame();
    void Bound(Action& a);
    void Apply(const Action& a);
    Pointer* FindPointer(bool mouse, int64_t touchId, int64_t fingerId);
    Pointer* OpenPointer(bool mouse, int64_t touchId, int64_t fingerId, Vec2 pos);
    void MovePointer(Pointer& p, Vec2 pos);
    void PressButton(int button, Vec2 pos);
    void ReleaseButton(int button, Vec2 pos);
    void BuildTouchList();
    void DeliverDrags();
    Vec2 MousePixels(uint32_t windowId, int x, int y) const;

    std::vector<Action> actions_;   // reused every frame
    std::vector<Action> injected_;  // waits for the next input phase
    std::vector<KeyCode> keysPending_, keysDown_;
    bool focusLostPending_ = false, focusLost_ = false;
    std::array<Pointer, kMaxPointers> pointers_{};
    std::array<Touch, kMaxPointers> touches_{};
    int touchCount_ = 0;
    std::array<bool, kMaxButtons> held_{}, pressed_{}, released_{};
    Vec2 mousePosition_{0.0f};
    Vec2 framePosition_{0.0f};  // mousePosition_ at the start of the frame
    Vec2 scrollDelta_{0.0f};
    CallbackList<void(int, Vec2, Vec2), Ref<Component>> dragListeners_;
    InterfaceHitTest interfaceHitTest_;
    bool devicesEnabled_ = true;
    std::function<void(const Action&)> observer_;
};

}  // namespace zel
