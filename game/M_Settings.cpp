// Opening and closing the settings panel.
#include "game/M_Settings.h"

namespace zel {

void M_Settings::Created() {
    SettinsPanelOff();
}

void M_Settings::SettingPanelToggle() {
    if (isOpen)
        SettinsPanelOff();
    else
        SettinsPanelOn();
}

void M_Settings::SettinsPanelOn() {
    if (GameObject* panel = SettingsButtonCont.get()) panel->SetActive(true);
    isOpen = true;
}

void M_Settings::SettinsPanelOff() {
    if (GameObject* panel = SettingsButtonCont.get()) panel->SetActive(false);
    isOpen = false;
}

ZEL_COMPONENT(M_Settings) {
    r.Field("SettingsButtonCont", &M_Settings::SettingsButtonCont);
    r.Method("SettingPanelToggle", &M_Settings::SettingPanelToggle);
    r.Method("SettinsPanelOn", &M_Settings::SettinsPanelOn);
    r.Method("SettinsPanelOff", &M_Settings::SettinsPanelOff);
}

}  // namespace zel
