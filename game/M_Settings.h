// M_Settings: opens and closes the settings panel; the panel starts closed in every scene load.
#pragma once

#include "game/Manager.h"

namespace zel {

class M_Settings : public Manager<M_Settings, ManagerStore::LookupOnly> {
public:
    static void Describe(TypeBuilder<M_Settings>& r);
    Ref<GameObject> SettingsButtonCont;
    bool isOpen = false;

    void SettingPanelToggle();
    void SettinsPanelOn();
    void SettinsPanelOff();

protected:
    void Created() override;
};

}  // namespace zel
