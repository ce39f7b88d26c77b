// Cylinder occluders: registration, and the test that a box lies wholly behind one.
//
// Why the eight corners of a box suffice: the points behind a convex solid C seen from an eye E,
// {E + t (Q - E) : Q in C, t >= k} for any k >= 1, form a convex set (a mix of two such points is
// E + T (Q' - E) with Q' in C and T >= k), so a box whose corners all lie in it lies in it whole.
#include "engine/render/CylinderOccluder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

namespace {

// A hidden point lies at least this far behind where its line of sight enters the occluder (as
// a share of its distance from the eye): well beyond the depth buffer's resolution.
constexpr float kEntryShare = 0.99f;
// The cylinder is taken this much thinner and shorter than declared: the silhouette's pixels and
// float rounding then stay on the safe side.
constexpr float kShrink = 1e-3f;
// How far from upright a transform may be (as a share of its axes' lengths).
constexpr float kUpright = 1e-4f;

float Det3(const Mat4& m) {
    return glm::determinant(glm::mat3(m));
}

// The smallest stretch of the 2×2 map (a b; c d): the radius a unit circle keeps at least.
float MinStretch(float a, float b, float c, float d) {
    const float s = a * a + b * b + c * c + d * d, det = a * d - b * c;
    const float big = std::sqrt(0.5f * (s + std::sqrt(std::max(0.0f, s * s - 4 * det * det))));
    return big > 0 ? std::fabs(det) / big : 0.0f;
}

// Every pass draws an opaque, depth-writing surface whose faces towards the eye are kept.
bool DrawsSolid(const Renderer& r, bool flipped) {
    const auto& mats = r.sharedMaterials();
    if (mats.empty()) return false;
    for (const auto& m : mats) {
        const Shader* sh = m ? m->shader().get() : nullptr;
        if (!sh || sh->passCount() == 0 || m->renderQueue() >= queue::kAlphaTest) return false;
        for (int i = 0; i < sh->passCount(); ++i) {
            const ShaderPass& p = sh->pass(i);
            const RenderState& st = p.state;
            const bool frontKept =
                st.cull == CullMode::Off || (st.cull == CullMode::Back && !flipped);
            const bool covers = st.zTest == CompareFunc::Less ||
                                st.zTest == CompareFunc::LessEqual ||
                                st.zTest == CompareFunc::Always;
            if (p.failed || !st.zWrite || st.blend || st.colorMask != 0xF || !frontKept || !covers)
                return false;
        }
    }
    return true;
}

// Every pass keeps only what is nearer than the depth already drawn.
bool DepthTested(const Renderer& r) {
    for (const auto& m : r.sharedMaterials()) {
        const Shader* sh = m ? m->shader().get() : nullptr;
        if (!sh) continue;  // draws nothing
        for (int i = 0; i < sh->passCount(); ++i) {
            const CompareFunc z = sh->pass(i).state.zTest;
            if (z != CompareFunc::Less && z != CompareFunc::LessEqual && z != CompareFunc::Equal &&
                z != CompareFunc::Never)
                return false;
        }
    }
    return true;
}

}  // namespace

CylinderOccluder::~CylinderOccluder() {
    // Registered means enabled on an object, so the object and its world are still there.
    if (registered_)
        if (auto* m = gameObject().world().FindModule<RenderModule>()) m->Unregister(*this);
}

void CylinderOccluder::OnEnable() {
    if (registered_) return;
    world().Module<RenderModule>().Register(*this);
    registered_ = true;
}

void CylinderOccluder::OnDisable() {
    if (!registered_) return;
    world().Module<RenderModule>().Unregister(*this);
    registered_ = false;
}

void OccluderSet::Begin(const Camera& cam, const std::vector<CylinderOccluder*>& occluders) {
    cylinders_.clear();
    camera_ = &cam;
    occluders_ = &occluders;
}

void OccluderSet::Gather() {
    const Camera& cam = *camera_;
    const std::vector<CylinderOccluder*>& occluders = *occluders_;
    camera_ = nullptr;
    if (occluders.empty() || cam.replacementShader()) return;
    if (cam.targetTexture() && cam.targetTexture()->depth() <= 0) return;
    // Only a perspective view from one point (clip w = the depth in front of the eye).
    const Mat4 proj = cam.projectionMatrix();
    if (proj[0][3] != 0 || proj[1][3] != 0 || proj[2][3] != -1 || proj[3][3] != 0) return;
    const Mat4 view = cam.worldToCameraMatrix();
    if (view[0][3] != 0 || view[1][3] != 0 || view[2][3] != 0 || view[3][3] != 1) return;
    const Mat4 toWorld = glm::inverse(view);
    eye_ = Vec3(toWorld[3]);
    // What lies nearer the eye than the near plane's farthest corner may be clipped away.
    const Mat4 clipToView = glm::inverse(proj);
    float reach = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec4 h = clipToView * Vec4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, -1, 1);
        if (!(h.w > 0)) return;
        const Vec3 v = Vec3(h) / h.w;
        if (!(v.z < 0)) return;
        reach = std::max(reach, glm::length(math::TransformPoint(toWorld, v) - eye_));
    }
    if (!std::isfinite(reach)) return;
    // Whether the screen shows faces turned the other way round: a mirrored view or image, or
    // culling inverted for this render (our front faces are clockwise with a plain camera).
    const float imageDet = proj[0][0] * proj[1][1] - proj[1][0] * proj[0][1];
    const bool viewFlipped = ((Det3(view) > 0) != (imageDet < 0)) != Graphics::invertCulling();

    for (const CylinderOccluder* o : occluders) {
        if (!o->isActiveAndEnabled() || o->IsDestroyPending()) continue;
        Renderer* r = o->GetComponent<Renderer>();
        if (!r || !r->isActiveAndEnabled() || r->IsDestroyPending()) continue;
        if (!(cam.cullingMask & (1u << (r->gameObject().layer() & 31)))) continue;
        if (!r->drawMesh()) continue;
        const Mat4 m = r->drawMatrix();
        if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1) continue;
        const float lx = glm::length(Vec3(m[0])), ly = glm::length(Vec3(m[1])),
                    lz = glm::length(Vec3(m[2]));
        if (std::fabs(m[1].x) > kUpright * ly || std::fabs(m[1].z) > kUpright * ly ||
            std::fabs(m[0].y) > kUpright * lx || std::fabs(m[2].y) > kUpright * lz)
            continue;
        if (!DrawsSolid(*r, viewFlipped != (Det3(m) < 0))) continue;
        const Vec3 axis = math::TransformPoint(m, o->center);
        const float halfHeight = 0.5f * o->height * std::fabs(m[1].y);
        // Thinner by what a tilt within kUpright can move the axis, and by kShrink.
        const float radius =
            (o->radius * MinStretch(m[0].x, m[2].x, m[0].z, m[2].z) - kUpright * halfHeight) *
            (1 - kShrink);
        const float half = halfHeight * (1 - kShrink);
        if (!(radius > 0) || !(half > 0)) continue;
        const Cylinder c{axis.x, axis.z, radius * radius, axis.y - half, axis.y + half};
        // From outside, beyond the near plane, and from the side unless the ends are closed.
        const float across = std::max(0.0f, std::hypot(eye_.x - c.x, eye_.z - c.z) - radius);
        const float along = std::max({0.0f, c.y0 - eye_.y, eye_.y - c.y1});
        if (!o->capped && !(along == 0 && across > 0)) continue;
        if (!(std::hypot(across, along) > reach)) continue;
        // Outside what is drawn too, so the first face met on the way in faces the eye.
        if (r->bounds().Contains(eye_)) continue;
        cylinders_.push_back(c);
    }
}

// Whether the line of sight to p enters the solid cylinder well before reaching p. The eye is
// outside it, and within its height when its ends are open.
bool OccluderSet::Behind(const Cylinder& c, const Vec3& p) const {
    const Vec3 d = p - eye_;
    const float wx = eye_.x - c.x, wz = eye_.z - c.z;
    // Within the radius: |w + t d|² <= radius² across x and z, a t² + 2 b t + k <= 0.
    const float a = d.x * d.x + d.z * d.z, b = wx * d.x + wz * d.z,
                k = wx * wx + wz * wz - c.radius2;
    constexpr float kNever = std::numeric_limits<float>::infinity();
    float in = -kNever, out = kNever;
    if (k > 0 || a > 0) {
        const float disc = b * b - a * k;
        if (!(disc > 0) || !(a > 0)) return false;
        const float root = std::sqrt(disc);
        out = (root - b) / a;
        in = k > 0 ? k / (root - b) : -kNever;  // the nearer root, without cancellation
    }
    // Within the height.
    float low = -kNever, high = kNever;
    if (d.y != 0) {
        low = (c.y0 - eye_.y) / d.y, high = (c.y1 - eye_.y) / d.y;
        if (low > high) std::swap(low, high);
    } else if (!(eye_.y > c.y0 && eye_.y < c.y1)) {
        return false;
    }
    const float enter = std::max(in, low), leave = std::min(out, high);
    return enter > 0 && enter <= kEntryShare && enter < leave;
}

bool OccluderSet::Hides(const Renderer& r, const Bounds& b) {
    if (camera_) Gather();
    const Vec3 c = b.center, e = b.Extents();
    for (const Cylinder& cyl : cylinders_) {
        bool all = true;
        for (int i = 0; i < 8 && all; ++i)
            all = Behind(cyl, Vec3(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                                   c.z + ((i & 4) ? e.z : -e.z)));
        if (all) return DepthTested(r);
    }
    return false;
}

ZEL_COMPONENT(CylinderOccluder) {
    r.Field("center", &CylinderOccluder::center);
    r.Field("radius", &CylinderOccluder::radius);
    r.Field("height", &CylinderOccluder::height);
    r.Field("capped", &CylinderOccluder::capped);
}

}  // namespace zel
