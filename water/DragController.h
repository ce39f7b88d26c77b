// DragController: play with the water through the pointer. Held over the drag target it picks
// the target up and drags it until release; held over the water it stamps the swipe mesh into
// the simulation every frame.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class Camera;
class LiquidSimulator;
class Mesh;

class DragController : public Component {
public:
    static void Describe(TypeBuilder<DragController>& r);
    // Scene data.
    Ref<GameObject> dragTarget;
    Ref<LiquidSimulator> simulator;  // the water whose object (and collider) takes swipes
    std::shared_ptr<Mesh> swipeMesh;
    float swipeSize = 0;
    float height = 0;  // world height of the water plane for swipes

    // State.
    Ref<Camera> m_Camera;
    bool m_IsBeginDrag = false;
    float m_DragPlane = 0;        // the target's distance in front of the camera at the grab
    Vec4 m_DragWorldPlane{0.0f};  // (0, 1, 0, grab height)
    Vec4 m_SwipePlane{0.0f};      // (0, 1, 0, height)
    Vec3 m_Offset{0.0f};          // grab point minus the target's position
    Vec3 m_LastSwipe{0.0f};       // where the last frame's swipe ended
    bool m_HasLastSwipe = false;  // the last frame stamped a swipe

    void Start() override;
    void Update() override;

    // Where the ray meets the plane (n, w): n·p = w. False for a ray parallel to the plane.
    static bool IntersectPlane(const Vec3& origin, const Vec3& direction, const Vec4& plane,
                               Vec3& point);

    // Stamps for a swipe that moved `distance` this frame: at least one, a quarter of the
    // stamp's size apart, at most 64.
    static int SwipeStampCount(float distance, float size);

private:
    void Drag(const Camera& cam, const Vec3& rayOrigin, const Vec3& rayDirection, Vec2 pointer);
    void PickOrSwipe(const Camera& cam, const Vec3& rayOrigin, const Vec3& rayDirection,
                     bool swiping);
};

}  // namespace zel
