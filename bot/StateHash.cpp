// FNV-1a over the exact bits of the values: any drift, however small, shows.
#include "bot/StateHash.h"

#include <cstring>
#include <string>

#include "engine/core/Hash.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/run/World.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "tower/Tower.h"

namespace zel {
namespace {

struct Hasher {
    hash::Fnv1a64 h;
    void Bytes(const void* p, size_t n) { h.Add(p, n); }
    void Float(float v) {
        if (v == 0.0f) v = 0.0f;  // -0 and +0 are the same state
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void Vec(const Vec3& v) { Float(v.x), Float(v.y), Float(v.z); }
    void Text(const std::string& s) {
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
};

}  // namespace

uint64_t GameStateHash(World& world) {
    Hasher h;
    // Only the game scene has a level; asking the manager elsewhere would report it missing.
    M_Level* levels = world.scene().Find(M_Level::ObjectName()) ? M_Level::I() : nullptr;
    Level* level = levels ? levels->currentLevel.get() : nullptr;
    if (Player* p = level ? level->currentPlayer.get() : nullptr) {
        h.Vec(p->transform().position());
        if (Rigidbody* rb = p->rb.get()) h.Vec(rb->transform().position());
        for (bool flag : {p->isMove, p->isJumping, p->isFalling, p->isRagdoll, p->isDead})
            h.Int(flag);
        h.Int(p->jumpComboCount);
    }
    if (Tower* t = level ? level->currentTower.get() : nullptr) {
        const Quat q = t->transform().rotation();
        h.Float(q.w), h.Float(q.x), h.Float(q.y), h.Float(q.z);
    }
    for (const auto& [key, value] : world.Module<Prefs>().store().values()) {
        h.Text(key);
        h.Int(value);
    }
    return h.h.value;
}

}  // namespace zel
