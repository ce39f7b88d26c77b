/*
 * Enters the game's component classes into the shared TypeRegistry under fixed names, then hands
 * PlayerLevel the look-ups that lead to the running level. Manager::ObjectName reads its name back
 * from this registry, so a manager can be looked up only after its class has been added here.
 */
#include "game/RegisterTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/ComboCheer.h"
#include "game/GoldReward.h"
#include "game/LandingBurst.h"
#include "game/Level.h"
#include "game/LevelInfoUI.h"
#include "game/LevelProgressBar.h"
#include "game/LevelThemes.h"
#include "game/M_Audio.h"
#include "game/M_Facebook.h"
#include "game/M_Game.h"
#include "game/M_GameAnalytics.h"
#include "game/M_Gold.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "game/M_Prefabs.h"
#include "game/M_Settings.h"
#include "game/M_Shop.h"
#include "game/PauseMenu.h"
#include "game/ResetButton.h"
#include "game/ScreenIntro.h"
#include "game/Toast.h"
#include "game/TutorialHand.h"
#include "player/PlayerLevel.h"

namespace zel {

void RegisterGameTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Add<ComboCheer>("ComboCheer");
    r.Add<GoldReward>("GoldReward");
    r.Add<LandingBurst>("LandingBurst");
    r.Add<Level>("Level");
    r.Add<LevelInfoUI>("LevelInfoUI");
    r.Add<LevelProgressBar>("LevelProgressBar");
    r.Add<LevelThemes>("LevelThemes");
    // For a class built on Manager the string is also the name of its scene object: M_Shop::I()
    // searches the scene for an object called "M_Shop". Changing one without the other makes the
    // look-up fail.
    r.Add<M_Audio>("M_Audio");
    r.Add<M_Facebook>("M_Facebook");
    r.Add<M_Game>("M_Game");
    r.Add<M_GameAnalytics>("M_GameAnalytics");
    r.Add<M_Gold>("M_Gold");
    r.Add<M_Level>("M_Level");
    r.Add<M_Menu>("M_Menu");
    r.Add<M_Prefabs>("M_Prefabs");
    r.Add<M_Settings>("M_Settings");
    r.Add<M_Shop>("M_Shop");
    r.Add<PauseMenu>("PauseMenu");
    r.Add<ResetButton>("ResetButton");
    r.Add<ScreenIntro>("ScreenIntro");
    r.Add<Toast>("Toast");
    r.Add<TutorialHand>("TutorialHand");
    // The rooms under the game find the running level through the game.
    PlayerLevel::Provide(Level::Lookups());
}

}  // namespace zel
