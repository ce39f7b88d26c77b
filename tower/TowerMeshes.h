// The generated meshes of the tower's templates, registered for scene data as
// "procedural:<name>": the trampoline's cloth with its dip, the column, spikes and the finish.
#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace zel {

class Mesh;

class TowerMeshes {
public:
    // A disc of radius 1 facing up, both sides, whose first blend shape ("dip") pushes the
    // centre down by `kClothDip` at weight 100 and leaves the rim in place. The base shape bulges
    // up by half of that, so the cloth is flat at weight 50 (a spring at rest).
    static constexpr float kClothDip = 0x1.599998p-1f;  // twice the spring's half travel
    static std::shared_ptr<Mesh> Cloth();               // "trampolineCloth"
    // A cylinder of diameter 1 and height 2 (like the built-in one) in coloured bands, capped.
    static std::shared_ptr<Mesh> Column();  // "towerColumn"
    // The same in other colours: bands alternating between `stripe` and `band`.
    static std::shared_ptr<Mesh> Column(const Color& stripe, const Color& band);
    // Five cones in a row along x from -1 to 1, bases on z = 0, tips out at z = 0.6.
    static std::shared_ptr<Mesh> SpikeRow();  // "spikeRow"
    // A disc of radius 1 and height 1 (y from -0.5 to 0.5) with a target of rings on top.
    static std::shared_ptr<Mesh> FinishTarget();  // "finishTarget"
    // The same with rings alternating between `outer` (the outermost and the bull's eye) and
    // `inner`.
    static std::shared_ptr<Mesh> FinishTarget(const Color& outer, const Color& inner);
};

}  // namespace zel
