/*
 * Ties the names used in data to the code behind them: component type names to their classes, and
 * generator names to the functions of TowerMeshes that build the meshes. Renaming a string here
 * breaks data that uses the old name, even though the code still compiles.
 */
#include "tower/RegisterTypes.h"

#include "engine/render/MeshFile.h"
#include "engine/scene/TypeRegistry.h"
#include "tower/FixedBearing.h"
#include "tower/Obstacle.h"
#include "tower/SpringColliderCollision.h"
#include "tower/Tower.h"
#include "tower/TowerMeshes.h"
#include "tower/TowerObject.h"
#include "tower/Trampoline.h"
#include "tower/TrampolineMesh.h"
#include "tower/TrampolineThrower.h"

namespace zel {

void RegisterTowerTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<FixedBearing>("FixedBearing");
    r.Add<Obstacle>("Obstacle");
    r.Add<SpringColliderCollision>("SpringColliderCollision");
    r.Add<Tower>("Tower");
    r.Add<TowerObject>("TowerObject");
    r.Add<Trampoline>("Trampoline");
    r.Add<TrampolineMesh>("TrampolineMesh");
    r.Add<TrampolineThrower>("TrampolineThrower");
    MeshFile::RegisterGenerator("trampolineCloth", TowerMeshes::Cloth);
    // Wrapped in a lambda, as is the finish target, so that it is called without arguments.
    MeshFile::RegisterGenerator("towerColumn", [] { return TowerMeshes::Column(); });
    MeshFile::RegisterGenerator("spikeRow", TowerMeshes::SpikeRow);
    MeshFile::RegisterGenerator("finishTarget", [] { return TowerMeshes::FinishTarget(); });
}

}  // namespace zel
