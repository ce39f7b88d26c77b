// A simple particle effect: emits round billboards from its object (a rate per second and
// bursts at play), moves them with speed and gravity, fades and shrinks them over their life.
// Play, Stop and Clear reach the particle systems on child objects too unless told otherwise.
// Particles live in world space; the shader turns each quad towards whichever camera draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/render/Renderer.h"

namespace zel {

class Mesh;

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Renderer {
public:
    static void Describe(TypeBuilder<ParticleSystem>& r);
    ParticleSystem();
    ~ParticleSystem() override;

    // Scene data.
    float duration = 1.0f;  // seconds of emission per cycle
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    float endSizeScale = 0.0f;  // size at the end of a life, relative to the start size
    Color startColor = Color::White();
    // When not empty, each particle takes one of these at random instead of startColor.
    std::vector<Color> startColors;
    // Each particle's speed is startSpeed times a random factor in [1 - spread, 1].
    float startSpeedSpread = 0.0f;
    // Share of its speed a particle loses per second (air resistance: confetti floats down).
    float drag = 0.0f;
    float emissionRate = 20.0f;  // particles per second while emitting
    int burstCount = 0;          // emitted at once when a cycle starts
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f;  // degrees around the object's forward (+z) axis
    int maxParticles = 500;
    uint32_t randomSeed = 0;  // 0: a different sequence per system

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior b = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Callable by name (animation events, buttons): with children, stopping keeps particles.
    void PlayAll() { Play(true); }
    void StopAll() { Stop(true); }
    void ClearAll() { Clear(true); }
    // A burst right now, from this system alone, whether or not it is emitting: `n` particles
    // at `speedScale` times their usual speed. The system plays until they have died.
    void Emit(int n, float speedScale = 1.0f);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Advances by `dt` seconds (the frame does this in Update).
    void Simulate(float dt);

    void OnCreate() override;
    void Update() override;
    Mesh* drawMesh() override;
    Mat4 drawMatrix() const override { return Mat4(1.0f); }
    Bounds bounds() const override;
    void PrepareDraw() override;

    struct Particle {
        Vec3 position, velocity;
        float age, lifetime, size;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    template <class F>
    void ForTree(bool withChildren, F&& f);
    void Seed();
    void Spawn(int n, float speedScale);

    std::vector<Particle> particles_;
    std::unique_ptr<Mesh> mesh_;
    std::vector<Vec3> verts_, corners_;
    std::vector<Color> colors_;
    std::vector<Vec2> uvs_;
    std::vector<uint32_t> indices_;
    std::minstd_rand rng_;
    bool playing_ = false, emitting_ = false, seeded_ = false;
    float time_ = 0, emitDebt_ = 0;
    Bounds bounds_;
};

}  // namespace zel
