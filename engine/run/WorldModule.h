// A service of the world (physics, tweens, input, animation, rendering, ...) with the frame-loop
// slots it takes part in. World::Frame calls the slots in its fixed order; modules never decide
// order themselves.
#pragma once

namespace zel {

class World;

class WorldModule {
public:
    explicit WorldModule(World& w) : world_(&w) {}
    virtual ~WorldModule() = default;
    WorldModule(const WorldModule&) = delete;
    WorldModule& operator=(const WorldModule&) = delete;

    World& world() const { return *world_; }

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
};

}  // namespace zel
