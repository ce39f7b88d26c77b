// M_Prefabs: the player and tower templates of the scene; one tower template per level.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Template.h"
#include "game/Manager.h"

namespace zel {

class M_Prefabs : public Manager<M_Prefabs, ManagerStore::OnCreate, ManagerMissing::Tolerated> {
public:
    static void Describe(TypeBuilder<M_Prefabs>& r);
    // Only the first entry is used.
    std::vector<std::shared_ptr<Template>> PlayerPrefabs;
    // In level order; each is read when its level is first built.
    std::vector<TemplateRef> TowerPrefabs;
};

}  // namespace zel
