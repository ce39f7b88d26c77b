// Every manager is looked up by name in play; a scene without one is refused when it loads.
#include "game/GameSceneCheck.h"

#include <array>

#include "engine/scene/SceneDesc.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {

bool CheckGameScene(const SceneDesc& desc, std::string& error) {
    static constexpr std::array<const char*, 9> kManagers{
        "M_Game",     "M_Menu", "M_Level",         "M_Prefabs", "M_Audio",
        "M_Settings", "M_Gold", "M_GameAnalytics", "M_Facebook"};
    for (const char* name : kManagers) {
        bool found = false;
        for (const ObjectDesc& o : desc.objects) {
            if (o.name != name || !o.active) continue;
            for (const ComponentDesc& c : o.components)
                found = found || (c.type && c.type->name == name);
        }
        if (!found) {
            error = std::string("the game needs an active object \"") + name + "\" with a " + name +
                    " component";
            return false;
        }
    }
    return true;
}

}  // namespace zel
