// Trampoline: the root of a trampoline template. Remembers whether the player has bounced on it
// since the last reset and shows it on the ring: yellow not visited, green visited, red where
// the player was just stunned.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class Animator;
class MeshRenderer;
class TrampolineMesh;

class Trampoline : public Component {
public:
    static void Describe(TypeBuilder<Trampoline>& r);
    Ref<GameObject> body;
    Ref<Animator> animator;
    Ref<GameObject> playerPos;
    Ref<MeshRenderer> ringMeshRenderer;
    Color ringColorYellowDefault{1.0f, 0.85f, 0.1f, 1};
    Color ringColorRed{0.95f, 0.15f, 0.15f, 1};
    Color ringColorGreen{0.2f, 0.85f, 0.3f, 1};
    Ref<TrampolineMesh> trampolineMesh;
    bool isVisited = false;

    // A landing (false) or a stun by an object of this trampoline (true); the current tower
    // recolours every ring and reports the combo to the player.
    void Visit(bool _isStunned);
    // -1 red, 0 yellow, 1 green; any other index leaves the ring as it is.
    void SetColor(int _colorIndex);
};

}  // namespace zel
