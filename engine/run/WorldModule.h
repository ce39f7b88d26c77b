// A service of the world (physics, tweens, input, animation, rendering, ...) with the frame-loop
// slots it takes part in. World::Frame calls the slots in its fixed order; modules never decide
// order themselves.
#pragma once

namespace zel {

class World;

// Where a module runs among the others that take part in the same slot: lower first, equal ones
// in creation order. The engine's modules have fixed places, so it never matters who touched a
// module first; other modules come after them unless they ask for a place.
namespace module_order {
inline constexpr int kInput = 100;      // pumps events and reads the pointer first
inline constexpr int kInterface = 200;  // buttons take the pointer the input module has read
inline constexpr int kServices = 300;   // platform services hear the frame's events after that
inline constexpr int kPhysics = 400;
inline constexpr int kTweens = 500;
inline constexpr int kAnimation = 600;
inline constexpr int kAudio = 700;
inline constexpr int kRender = 800;  // presents the frame: last at the end of the frame
inline constexpr int kDefault = 1000;
}  // namespace module_order

class WorldModule {
public:
    explicit WorldModule(World& w, int order = module_order::kDefault)
        : world_(&w), order_(order) {}
    virtual ~WorldModule() = default;
    WorldModule(const WorldModule&) = delete;
    WorldModule& operator=(const WorldModule&) = delete;

    World& world() const { return *world_; }
    int order() const { return order_; }

    virtual void BeforeFixedStep() {}              // before FixedUpdate of each step
    virtual void FixedStepTweens(float /*dt*/) {}  // after FixedUpdate
    virtual void PhysicsStep(float /*dt*/) {}      // one fixed step
    virtual void PhysicsEvents() {}                // trigger and collision events of that step
    virtual void AfterFixedSteps() {}              // every frame, after the frame's steps (if any)
    virtual void Input() {}                        // platform events, pointer, gestures
    virtual void FrameTweens(float /*dt*/) {}      // after routines
    virtual void Animate(float /*dt*/) {}          // animators pose bones, fire events
    virtual void Render() {}                       // cameras by depth
    virtual void RenderOverlay() {}                // interface on top
    virtual void EndOfFrame() {}                   // after deferred destroys
    // A new scene is about to be loaded (the old one is already gone).
    virtual void SceneUnloaded() {}

private:
    World* world_;
    int order_;
};

}  // namespace zel
