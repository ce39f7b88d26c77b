// Particle emission, simulation and the billboard mesh.
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/run/Random.h"
#include "engine/run/World.h"
#include "engine/run/WorldLocal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {
// Systems without a seed of their own take the next one of their world's sequence.
WorldLocal<uint32_t> gUnseededCount = 1u;
}  // namespace

ParticleSystem::ParticleSystem() : mesh_(std::make_unique<Mesh>()) {
    mesh_->name = "particles";
    mesh_->MarkDynamic();
    // Each particle takes four vertices, so 16-bit indices would run out past 16,384 particles,
    // and maxParticles may be set higher than that.
    mesh_->SetIndexFormat(IndexFormat::UInt32);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::OnCreate() {
    if (materials_.empty()) {
        std::string error;
        SetSharedMaterial(world().assets().Load<Material>("builtin:particles", error));
    }
    // Starts this system alone: a child system goes by its own playOnAwake.
    if (playOnAwake) Play(false);
}

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all) f(*p);
}

// Restarts the cycle only for a system that was idle or had stopped emitting. One that is already
// emitting keeps its clock and gets no second burst; particles left from before a stop live on
// beside the new ones.
void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.Seed();
        bool restart = !p.playing_ || !p.emitting_;
        p.playing_ = true;
        p.emitting_ = true;
        if (restart) {
            p.time_ = 0;
            p.emitDebt_ = 0;
            p.Spawn(p.burstCount, 1.0f);
        }
    });
}

// Runs once per system, so changing randomSeed after the first Play or Emit has no effect. The
// first unseeded system of a world gets the constant times 1, the next times 2, wrapping at 32
// bits; a system with its own seed does not advance the count.
void ParticleSystem::Seed() {
    if (seeded_) return;
    rng_.seed(randomSeed ? randomSeed : 0x9E3779B9u * gUnseededCount.in(world())++);
    seeded_ = true;
}

void ParticleSystem::Emit(int n, float speedScale) {
    Seed();
    Spawn(n, speedScale);
    // emitting_ stays as it was, so after Emit on a stopped system Simulate only ages the burst,
    // and a later Play still counts as a restart.
    if (!particles_.empty()) playing_ = true;
}

// A plain stop leaves playing_ set, so Update keeps moving the remaining particles until Simulate
// finds none left. Clearing ends playback at once.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior b) {
    ForTree(withChildren, [b](ParticleSystem& p) {
        p.emitting_ = false;
        if (b == ParticleStopBehavior::StopEmittingAndClear) {
            p.particles_.clear();
            p.playing_ = false;
        }
    });
}

// Removes particles without touching playing_, emitting_ or the clock, so an emitting system goes
// on producing new ones.
void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Spawn(int n, float speedScale) {
    if (n <= 0) return;
    Vec3 origin = transform().position();
    Quat rot = transform().rotation();
    float maxTilt = coneAngle * math::kDeg2Rad;
    // Particles beyond maxParticles are dropped, not kept for later.
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction inside the cone, spread evenly over its cap.
        float cosT = 1.0f - Random::Unit(rng_) * (1.0f - std::cos(maxTilt));
        // Rounding could push the difference just below zero, and the square root would then be
        // NaN.
        float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        float phi = Random::Unit(rng_) * 2.0f * math::kPi;
        Vec3 dir = rot * Vec3(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
        float speed = startSpeed * speedScale * (1.0f - startSpeedSpread * Random::Unit(rng_));
        Color color = startColor;
        if (!startColors.empty()) {
            color = startColors[Random::Below(rng_, static_cast<uint32_t>(startColors.size()))];
        }
        // Lifetime, size and colour are copied into the particle, so later changes to the start
        // fields affect new particles only.
        particles_.push_back({origin, dir * speed, 0.0f, startLifetime, startSize, color});
    }
}

// The order matters: living particles move first, the dead are removed to free places, and only
// then are new ones emitted. New particles therefore stay at the origin with age 0 until the next
// step.
void ParticleSystem::Simulate(float dt) {
    Vec3 g = world().settings().gravity * gravityModifier;
    // With drag 2 and dt 0.1 a particle keeps 0.8 of its velocity. The floor at zero stops a large
    // drag or a long step from reversing the motion.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!emitting_) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    time_ += dt;
    // Owed particles beyond the free places are dropped, and a negative rate owes none, so the
    // count stays an int whatever the rate (2e11 per second once overflowed the conversion).
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    // At 20 per second and a dt of 0.02 each step owes 0.4 of a particle, so the debt reaches 1 on
    // the third step. The fraction left after emitting carries over, unless the system is full,
    // which sets the debt to zero.
    emitDebt_ = std::clamp(emitDebt_ + emissionRate * dt, 0.0f, static_cast<float>(room));
    // A large room can round up when turned into a float, so the debt is compared with it once
    // more as a double before the conversion to int.
    int n = static_cast<int>(std::min(static_cast<double>(emitDebt_), double(room)));
    emitDebt_ -= static_cast<float>(n);
    Spawn(n, 1.0f);
    if (time_ >= duration) {
        if (loop) {
            // Keeps the overshoot, so cycles do not drift: with a duration of 1, a clock at 1.05
            // goes on from 0.05.
            time_ -= duration;
            Spawn(burstCount, 1.0f);
        } else {
            // playing_ stays set here; the branch above clears it once the last particle has died.
            emitting_ = false;
        }
    }
}

void ParticleSystem::Update() {
    if (playing_) Simulate(world().time.deltaTime);
}

// Rebuilds the whole billboard mesh and the bounds from the current particles. Cull calls it at
// most once per frame, before it asks for drawMesh() and bounds().
void ParticleSystem::PrepareDraw() {
    size_t n = particles_.size();
    verts_.resize(n * 4);
    corners_.resize(n * 4);
    colors_.resize(n * 4);
    uvs_.resize(n * 4);
    indices_.resize(n * 6);
    Vec3 mn(0.0f), mx(0.0f);
    float maxSize = 0;
    static const Vec2 kCorner[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        // A lifetime of zero counts as fully aged, which avoids a division by zero. Halfway
        // through life, a size of 0.2 with endSizeScale 0 gives 0.1, and alpha is halved.
        float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        float size = p.size * (1.0f + (endSizeScale - 1.0f) * t);
        Color c = p.color;
        c.a *= 1.0f - t;
        for (int k = 0; k < 4; ++k) {
            size_t v = i * 4 + static_cast<size_t>(k);
            // All four vertices sit at the particle's centre; the offset to each corner travels in
            // the mesh's normals.
            verts_[v] = p.position;
            corners_[v] = Vec3(kCorner[k] * size, 0.0f);  // expanded in view space by the shader
            colors_[v] = c;
            uvs_[v] = kCorner[k] + Vec2(0.5f);
        }
        uint32_t b = static_cast<uint32_t>(i * 4);
        // Two triangles share the diagonal from b to b + 2: the second particle has b = 4 and
        // gives 4, 5, 6 and 4, 6, 7.
        const uint32_t q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(q, q + 6, &indices_[i * 6]);
        // The first particle starts the box; otherwise the world origin would be part of it.
        if (i == 0) mn = mx = p.position;
        mn = glm::min(mn, p.position);
        mx = glm::max(mx, p.position);
        maxSize = std::max(maxSize, size);
    }
    // A corner lies about 0.71 of the size from the centre, so padding by the full largest size
    // covers the quads whichever way they turn.
    bounds_ = n ? Bounds::FromMinMax(mn - Vec3(maxSize), mx + Vec3(maxSize)) : Bounds{};
    mesh_->SwapVertices(verts_);
    mesh_->SwapNormals(corners_);
    mesh_->SwapColors(colors_);
    mesh_->SwapUVs(uvs_);
    mesh_->SwapIndices(indices_, MeshTopology::Triangles);
}

Mesh* ParticleSystem::drawMesh() {
    return particles_.empty() ? nullptr : mesh_.get();
}

Bounds ParticleSystem::bounds() const {
    return bounds_;
}

ZEL_COMPONENT(ParticleSystem) {
    r.Field("duration", &ParticleSystem::duration);
    r.Field("loop", &ParticleSystem::loop);
    r.Field("playOnAwake", &ParticleSystem::playOnAwake);
    r.Field("startLifetime", &ParticleSystem::startLifetime);
    r.Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize);
    r.Field("endSizeScale", &ParticleSystem::endSizeScale);
    r.Field("startColor", &ParticleSystem::startColor);
    r.Field("startColors", &ParticleSystem::startColors);
    r.Field("startSpeedSpread", &ParticleSystem::startSpeedSpread);
    r.Field("drag", &ParticleSystem::drag);
    r.Field("emissionRate", &ParticleSystem::emissionRate);
    r.Field("burstCount", &ParticleSystem::burstCount);
    r.Field("gravityModifier", &ParticleSystem::gravityModifier);
    r.Field("coneAngle", &ParticleSystem::coneAngle);
    r.Field("maxParticles", &ParticleSystem::maxParticles);
    r.Field("randomSeed", &ParticleSystem::randomSeed);
    r.Property("material", &Renderer::SetSharedMaterial);
    // The registered methods are the wrappers without parameters, which fix the arguments of Play,
    // Stop and Clear.
    r.Method("Play", &ParticleSystem::PlayAll);
    r.Method("Stop", &ParticleSystem::StopAll);
    r.Method("Clear", &ParticleSystem::ClearAll);
}

}  // namespace zel
