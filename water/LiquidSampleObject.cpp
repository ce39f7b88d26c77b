// Move detection for disturbing objects.
#include "water/LiquidSampleObject.h"

#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "water/LiquidSimulator.h"

namespace zel {

// The starting matrix is recorded so that only movement after this point counts; an object that
// stays still never disturbs the water. The hook captures this, so it must be removed before the
// object dies.
void LiquidSampleObject::Start() {
    m_Renderer = gameObject().GetComponent<Renderer>();
    m_LocalMatrix = transform().localToWorldMatrix();
    if (!hook_)
        hook_ = world().Module<RenderModule>().AddCameraRenderedHook(
            [this](Camera&) { CameraRendered(); });
}

void LiquidSampleObject::OnDestroy() {
    Unhook();
}

// An id of 0 means no hook, which makes repeated calls harmless.
void LiquidSampleObject::Unhook() {
    if (!hook_) return;
    if (auto* m = world().FindModule<RenderModule>()) m->RemoveCameraRenderedHook(hook_);
    hook_ = 0;
}

// A shift of 0.001 gives 1e-6 in the last column and counts as a move.
bool LiquidSampleObject::SameMatrix(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c) {
        const Vec4 d = a[c] - b[c];
        if (glm::dot(d, d) >= 1e-10f) return false;
    }
    return true;
}

void LiquidSampleObject::CameraRendered() {
    Renderer* r = m_Renderer.get();
    if (!r) return;
    const Mat4& now = transform().localToWorldMatrix();
    if (SameMatrix(now, m_LocalMatrix)) return;
    // Updated only on a detected move, so slow drift adds up until it passes the threshold.
    m_LocalMatrix = now;
    LiquidSimulator::DrawObject(r);
}

ZEL_COMPONENT(LiquidSampleObject) {}

}  // namespace zel
