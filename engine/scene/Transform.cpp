// World matrices are cached per transform and invalidated down the hierarchy on change.
#include "engine/scene/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/scene/Scene.h"

namespace zel {

// Every change of a local value must end here. It raises the version of the whole subtree, since a
// parent's move changes each descendant's world matrix too.
void Transform::MarkDirty() {
    ++version_;
    if (dirty_) {
        // Children were already invalidated when this one was; versions still need bumping.
        for (Transform* c : children_) c->MarkDirty();
        return;
    }
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

uint64_t Transform::version() const {
    return version_;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& r) {
    // The inverses and products below rely on unit quaternions.
    localRotation_ = glm::normalize(r);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}

// Recomputes only when dirty, bringing the ancestors up to date first. The parent's matrix stands
// on the left, so local values apply first: local (1, 0, 0) under a parent at (10, 0, 0) with
// scale 2 lands at (12, 0, 0).
const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

// Inverted on each call, not cached. It needs a non-zero scale on every axis up the chain.
Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

// Multiplies the rotations up the chain instead of taking them from the matrix, which would mix in
// scale.
Quat Transform::rotation() const {
    Quat r = localRotation_;
    for (Transform* p = parent_; p; p = p->parent_) r = p->localRotation_ * r;
    return r;
}

// A product per axis that ignores rotation: under a parent scaled (2, 1, 1), a child turned 90
// degrees about z still reports x = 2, though its y axis is the stretched one.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& r) {
    // World rotation is parent times local, so the parent's part is undone on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return math::TransformPoint(localToWorldMatrix(), p);
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return math::TransformPoint(worldToLocalMatrix(), p);
}

// Undoes rotation only, so scale does not change the length.
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::Translate(const Vec3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& e, Space space) {
    Quat q = math::Euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d, up));
}

// Does nothing for the current parent, itself or a descendant. Otherwise the object goes to the
// end of the new parent's children; null moves it to the top.
void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values and active state must be read before relinking, as they depend on the old
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = go_->activeInHierarchy();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    go_->RefreshActive();
    if (keepWorld) {
        // World scale 6 under a parent of 2 becomes local 3. An axis where the parent's scale is 0
        // keeps the world value, avoiding a division by zero.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
    }
    dirty_ = false;  // force MarkDirty to walk the subtree
    MarkDirty();
    // Moving under a switched-off parent switches the object off, and out from under one on.
    bool nowActive = go_->activeInHierarchy();
    if (wasActive != nowActive && !go_->building_)
        go_->scene().OnHierarchyActiveChanged(*go_, nowActive);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts among the other siblings, as this one is taken out first. Moving A in A, B, C
// to 5 clamps to 2 and gives B, C, A.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Also true for the transform itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace zel
