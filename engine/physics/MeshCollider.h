// MeshCollider: a collider from triangle data, either its convex hull (can move with a body) or
// the exact triangles (static only).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace zel {

class Mesh;

// A mesh collider's triangles, and what Bullet made of them at each scale: shared by every
// collider of the same mesh (a tower's trampolines all carry one ring).
struct ColliderTriangles;

class MeshCollider : public Collider {
public:
    static void Describe(TypeBuilder<MeshCollider>& r);
    bool convex = false;

    // Takes the triangles of a mesh (all sub-meshes). Without a mesh or geometry of its own, the
    // collider uses its object's MeshFilter mesh when it is switched on.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    // Replaces the geometry (local positions and triangle index triples); the shape is rebuilt at
    // the next physics step.
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> triangles);
    const std::vector<Vec3>& vertices() const;
    const std::vector<uint32_t>& triangles() const;

    ShapeKey shapeKey() const override {
        return {{static_cast<float>(meshVersion_), convex ? 1.0f : 0.0f, 0, 0, 0}};
    }
    btCollisionShape* BuildShape(const Vec3& scale) const override;
    bool canBeDynamic() const override { return convex; }
    void OnEnable() override;

private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<ColliderTriangles> geometry_;
    int meshVersion_ = 0;
};

}  // namespace zel
