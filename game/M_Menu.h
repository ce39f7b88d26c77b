// M_Menu: shows a chosen stack of up to five menu screens in slot order and hides the others,
// and opens the store page and the support mail.
#pragma once

#include <string>
#include <vector>

#include "engine/run/WorldLocal.h"
#include "game/Manager.h"

namespace zel {

class Toast;

// The screen table's numbers (positions in M_Menu::Scenes_00) the game chooses from.
namespace menu_screen {
inline constexpr int kNone = -1;  // an empty slot
inline constexpr int kMainMenu = 0;
inline constexpr int kInGame = 1;
inline constexpr int kWon = 2;
inline constexpr int kLost = 3;
inline constexpr int kGold = 4;        // the gold counter
inline constexpr int kMenuExtras = 5;  // the settings button and panel
inline constexpr int kLevelBadge = 6;  // in front in every phase
}  // namespace menu_screen

class M_Menu : public Manager<M_Menu, ManagerStore::LookupOnly> {
public:
    static void Describe(TypeBuilder<M_Menu>& r);
    // Only its comparison with 0 matters: with 0 ChooseScene hides nothing.
    float animationTime = 0.1f;
    // The selection: the screen shown in each slot, -1 for an empty slot. The world's, not the
    // scene's, so a reload of the scene keeps it until the game controller chooses again.
    static inline WorldLocal<int> SelectedSN00 = -1;
    static inline WorldLocal<int> SelectedSN01 = -1;
    static inline WorldLocal<int> SelectedSN02 = -1;
    static inline WorldLocal<int> SelectedSN03 = -1;
    static inline WorldLocal<int> SelectedSN04 = -1;
    // The screen table; a screen's number is its position here.
    std::vector<Ref<GameObject>> Scenes_00;
    // Says so on screen when no program here opens the store page or the mail.
    Ref<Toast> linkNotice;

    void ChooseScene(int ssn0, int ssn1, int ssn2, int ssn3, int ssn4);
    void ChooseSceneMultiple(int ssn);
    void GoToBackScene();
    void SetActive(int ii, bool isActive, float aniTime);

    void RateButtonClick();
    void SendMailClick();
    static std::string MyEscapeURL(const std::string& url);

    // The store page and the support mail link as they are opened.
    static std::string StoreURL();
    static std::string SupportMailURL();
};

}  // namespace zel
