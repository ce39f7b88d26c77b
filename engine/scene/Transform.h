// Position, rotation and scale of a GameObject, and its place in the hierarchy.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace zel {

class GameObject;

enum class Space { World, Self };

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : go_(&owner) {}
    ~Transform() override = default;

    GameObject& gameObject() const { return *go_; }

    // Local values, relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    Vec3 Forward() const { return rotation() * math::kForward; }
    Vec3 Up() const { return rotation() * math::kUp; }
    Vec3 Right() const { return rotation() * math::kRight; }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const;

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void LookAt(const Vec3& target, const Vec3& up = math::kUp);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // keepWorld: the world pose stays and the local values change to match the new parent.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const {
        ZEL_ASSERT(i >= 0 && i < childCount(), "child index out of range");
        return children_[static_cast<size_t>(i)];
    }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform& other) const;

    // Bumped whenever this transform or an ancestor moves; cheap change detection for renderers
    // and colliders.
    uint64_t version() const;

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    GameObject* go_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    mutable Mat4 world_{1.0f};
    mutable bool dirty_ = true;
    uint64_t version_ = 1;
};

}  // namespace zel
