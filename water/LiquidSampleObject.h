// LiquidSampleObject: makes its object disturb the water. Whenever the object has moved, its
// renderer is queued for one force draw into the simulation.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace zel {

class Renderer;

class LiquidSampleObject : public Component {
public:
    static void Describe(TypeBuilder<LiquidSampleObject>& r);
    Ref<Renderer> m_Renderer;
    Mat4 m_LocalMatrix{1.0f};  // the local-to-world matrix as last seen

    void Start() override;
    void OnDestroy() override;

    // Two matrices are the same place when no column moved by a squared length of 1e-10 or more.
    static bool SameMatrix(const Mat4& a, const Mat4& b);

private:
    // After any camera has rendered: queue one draw per move, however many cameras render.
    void CameraRendered();
    void Unhook();
    int hook_ = 0;
};

}  // namespace zel
