// The calls the game flow makes on the player, the tower and the camera rig, in one place while
// those rooms land: each compiles to nothing until its class is on the branch.
#pragma once

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#if __has_include("player/Player.h")
#include "game/LevelInfoUI.h"
#include "player/Player.h"
// Defined as 1 or 0 in either case, so the code below tests the value with #if, not #ifdef.
#define ZEL_HAS_PLAYER 1
#else
#define ZEL_HAS_PLAYER 0
#endif
#if __has_include("tower/Tower.h")
#include "tower/Tower.h"
#define ZEL_HAS_TOWER 1
#else
#define ZEL_HAS_TOWER 0
#endif
#if __has_include("camera/CameraParent.h")
#include "camera/CameraParent.h"
#define ZEL_HAS_CAMERA 1
#else
#define ZEL_HAS_CAMERA 0
#endif

namespace zel {
// Declared here so that the Ref parameters below name known types even when a class's header is
// absent.
class Player;
class Tower;
class CameraParent;
class LevelInfoUI;
}  // namespace zel

namespace zel::room {

#if ZEL_HAS_PLAYER
// Returns the pointer itself, while the other versions of Get return a bool. Code that must build
// with and without the player can only test the result for truth.
inline Player* Get(const Ref<Player>& r) {
    return r.get();
}
// Replaces the old reference in every case: a null object, or one without a Player, leaves it
// empty.
inline void Set(Ref<Player>& r, GameObject* go) {
    r = go ? go->GetComponent<Player>() : nullptr;
}
// An empty reference makes this and the calls below do nothing, so the game flow need not check
// first.
inline void StartMoving(const Ref<Player>& r) {
    if (Player* p = r.get()) p->StartMoving();
}
inline void EndGame(const Ref<Player>& r) {
    if (Player* p = r.get()) p->EndGame();
}
inline LevelInfoUI* InfoUIOf(const Ref<Player>& r) {
    return r ? r->levelInfoUI.get() : nullptr;
}
inline GameObject* ObjectOf(const Ref<Player>& r) {
    return r ? &r->gameObject() : nullptr;
}
#else
// Same names and parameters as the versions above, so callers compile unchanged; Get answers false
// and the object look-ups null.
inline bool Get(const Ref<Player>&) {
    return false;
}
inline void Set(Ref<Player>&, GameObject*) {}
inline void StartMoving(const Ref<Player>&) {}
inline void EndGame(const Ref<Player>&) {}
inline LevelInfoUI* InfoUIOf(const Ref<Player>&) {
    return nullptr;
}
inline GameObject* ObjectOf(const Ref<Player>&) {
    return nullptr;
}
#endif

#if ZEL_HAS_TOWER
inline bool Get(const Ref<Tower>& r) {
    return r.get() != nullptr;
}
inline void Set(Ref<Tower>& r, GameObject* go) {
    r = go ? go->GetComponent<Tower>() : nullptr;
}
inline GameObject* ObjectOf(const Ref<Tower>& r) {
    return r ? &r->gameObject() : nullptr;
}
#else
inline bool Get(const Ref<Tower>&) {
    return false;
}
inline void Set(Ref<Tower>&, GameObject*) {}
inline GameObject* ObjectOf(const Ref<Tower>&) {
    return nullptr;
}
#endif

#if ZEL_HAS_CAMERA
inline bool Get(const Ref<CameraParent>& r) {
    return r.get() != nullptr;
}
// The player and the tower are taken from a given object; the camera rig is searched for in the
// scene. Finding none leaves the reference empty, which the calls below accept.
inline void FindCamera(Ref<CameraParent>& r, Scene& s) {
    r = s.FindObjectOfType<CameraParent>();
}
inline void Initialize(const Ref<CameraParent>& r) {
    if (r) r->Initialize();
}
inline void WinSequence(const Ref<CameraParent>& r) {
    if (r) r->WinSequence();
}
inline void LoseSequence(const Ref<CameraParent>& r) {
    if (r) r->LoseSequence();
}
#else
inline bool Get(const Ref<CameraParent>&) {
    return false;
}
// Leaves the reference as it was, without searching the scene.
inline void FindCamera(Ref<CameraParent>&, Scene&) {}
inline void Initialize(const Ref<CameraParent>&) {}
inline void WinSequence(const Ref<CameraParent>&) {}
inline void LoseSequence(const Ref<CameraParent>&) {}
#endif

}  // namespace zel::room
