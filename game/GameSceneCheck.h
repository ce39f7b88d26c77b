// The scene contract of the game flow: every manager object, by its exact name, active and
// carrying its manager. Checked when a scene with a game controller or a level is loaded.
#pragma once

#include <string>

namespace zel {

struct SceneDesc;

bool CheckGameScene(const SceneDesc& desc, std::string& error);

}  // namespace zel
