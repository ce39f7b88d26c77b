// A trampoline's visit and its ring colour.
#include "tower/Trampoline.h"

#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/TypeRegistry.h"
#include "tower/Tower.h"
#include "tower/TowerLevel.h"
#include "tower/TrampolineMesh.h"

namespace zel {

// Records landings and stuns on a trampoline and paints its ring. Visit changes the marks first,
// then has the current tower repaint the rings and report the combo from them; without a tower it
// does nothing. SetColor paints this one ring.
void Trampoline::Visit(bool _isStunned) {
    Tower* tower = TowerLevel::Get().CurrentTower();
    if (!tower) return;
    if (_isStunned) {
        tower->ResetTrampolineVisits();
        tower->SetTrampolineColorsAndComboCount();
        // Must come after the tower's repaint, which covers this ring too and would replace the
        // red.
        SetColor(-1);
        return;
    }
    // Landing again on a visited trampoline starts a new row. The reset comes before the mark
    // below, or it would clear it, so this landing counts as the first of that row.
    if (isVisited) tower->ResetTrampolineVisits();
    isVisited = true;
    tower->SetTrampolineColorsAndComboCount();
}

void Trampoline::SetColor(int _colorIndex) {
    const Color* c = nullptr;
    switch (_colorIndex) {
        case -1:
            c = &ringColorRed;
            break;
        case 0:
            c = &ringColorYellowDefault;
            break;
        case 1:
            c = &ringColorGreen;
            break;
        default:
            return;
    }
    MeshRenderer* ring = ringMeshRenderer.get();
    // The renderer's own copy: rings sharing the template's material colour independently.
    if (Material* m = ring ? ring->material() : nullptr) m->SetColor(*c);
}

// isVisited is left out: it is play state that starts false, not scene data.
ZEL_COMPONENT(Trampoline) {
    r.Field("body", &Trampoline::body);
    r.Field("animator", &Trampoline::animator);
    r.Field("playerPos", &Trampoline::playerPos);
    r.Field("ringMeshRenderer", &Trampoline::ringMeshRenderer);
    r.Field("ringColorYellowDefault", &Trampoline::ringColorYellowDefault);
    r.Field("ringColorRed", &Trampoline::ringColorRed);
    r.Field("ringColorGreen", &Trampoline::ringColorGreen);
    r.Field("trampolineMesh", &Trampoline::trampolineMesh);
    // Parts the templates name that nothing here uses.
    r.Ignored("skinnedMeshRenderer").Ignored("jumpParticle");
    r.Ignored("animationColliders").Ignored("ragdollColliders");
}

}  // namespace zel
