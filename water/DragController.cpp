// Pointer drags: picking up and moving the target, and swipes stamped into the water.
#include "water/DragController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/run/World.h"
#include "engine/scene/SetupCheck.h"
#include "engine/scene/TypeRegistry.h"
#include "water/LiquidSimulator.h"

namespace zel {

bool DragController::IntersectPlane(const Vec3& origin, const Vec3& direction, const Vec4& plane,
                                    Vec3& point) {
    const Vec3 n(plane);
    const float along = glm::dot(n, direction);
    // A ray parallel to the plane never meets it; the caller skips the frame.
    if (along == 0.0f) return false;
    const float t = (plane.w - glm::dot(n, origin)) / along;
    point = origin + t * direction;
    return true;
}

void DragController::Start() {
    m_Camera = gameObject().GetComponent<Camera>();
    m_SwipePlane = Vec4(0, 1, 0, height);
}

void DragController::Update() {
    Input& input = Input::Current();
    const Camera* cam = m_Camera.get();
    // A swipe continues only from a stamp made the frame before.
    const bool swiping = m_HasLastSwipe;
    m_HasLastSwipe = false;
    if (input.GetMouseButton(0) && cam) {
        const Vec2 pointer = input.mousePosition();
        const Ray ray = cam->ScreenPointToRay(pointer);
        if (m_IsBeginDrag)
            Drag(*cam, ray.origin, ray.direction, pointer);
        else
            PickOrSwipe(*cam, ray.origin, ray.direction, swiping);
    }
    if (input.GetMouseButtonUp(0)) m_IsBeginDrag = false;
}

void DragController::Drag(const Camera& cam, const Vec3& rayOrigin, const Vec3& rayDirection,
                          Vec2 pointer) {
    GameObject* target = dragTarget.get();
    if (!target) return;
    Vec3 position;
    if (cam.transform().eulerAngles().x > 45.0f) {
        // Looking down steeply: slide the grab point over the horizontal plane it was taken at.
        Vec3 hit;
        if (!IntersectPlane(rayOrigin, rayDirection, m_DragWorldPlane, hit)) return;
        position = hit - m_Offset;
    } else {
        // Looking across: keep the target at its grab distance in front of the camera.
        const float h = std::tan(cam.fieldOfView * 0.5f * 0.017453292f);
        const float sx = pointer.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
        const float sy = pointer.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
        const Vec3 local(h * m_DragPlane * cam.aspect() * sx, h * m_DragPlane * sy, m_DragPlane);
        position = math::TransformPoint(cam.transform().localToWorldMatrix(), local) - m_Offset;
    }
    target->transform().SetPosition(position);
}

void DragController::PickOrSwipe(const Camera& cam, const Vec3& rayOrigin, const Vec3& rayDirection,
                                 bool swiping) {
    RaycastHit hit;
    if (!Physics::Raycast(world(), rayOrigin, rayDirection, hit)) return;
    GameObject& hitObject = hit.collider->gameObject();
    GameObject* target = dragTarget.get();
    if (&hitObject == target) {
        m_IsBeginDrag = true;
        const Vec3 targetPos = target->transform().position();
        m_DragPlane = math::TransformPoint(cam.transform().worldToLocalMatrix(), targetPos).z;
        m_Offset = hit.point - targetPos;
        m_DragWorldPlane = Vec4(0, 1, 0, hit.point.y);
        return;
    }
    if (!Require(*this, simulator, "simulator") || &hitObject != &simulator->gameObject()) return;
    Vec3 at;
    if (!IntersectPlane(rayOrigin, rayDirection, m_SwipePlane, at)) return;
    // The whole way the pointer went since the last frame's stamp, so a fast swipe leaves one
    // wake rather than a string of beads, at any frame rate.
    const Vec3 from = swiping ? m_LastSwipe : at;
    const int count = SwipeStampCount(glm::distance(from, at), swipeSize);
    for (int i = 1; i <= count; ++i) {
        const Vec3 p = glm::mix(from, at, static_cast<float>(i) / static_cast<float>(count));
        LiquidSimulator::DrawMesh(swipeMesh,
                                  glm::scale(glm::translate(Mat4(1.0f), p), Vec3(swipeSize)));
    }
    m_LastSwipe = at;
    m_HasLastSwipe = true;
}

int DragController::SwipeStampCount(float distance, float size) {
    // Stamps a quarter of their size apart overlap into an even trough; past the cap (a swipe
    // across a large pool in one frame) they spread out rather than cost without bound.
    constexpr int kMaxStamps = 64;
    const float spacing = size * 0.25f;
    if (!(distance > 0.0f) || !(spacing > 0.0f)) return 1;
    const float n = std::ceil(distance / spacing);
    return n >= kMaxStamps ? kMaxStamps : std::max(1, static_cast<int>(n));
}

ZEL_COMPONENT(DragController) {
    r.Field("dragTarget", &DragController::dragTarget);
    r.Field("simulator", &DragController::simulator);
    r.Field("swipeMesh", &DragController::swipeMesh);
    r.Field("swipeSize", &DragController::swipeSize);
    r.Field("height", &DragController::height);
}

}  // namespace zel
