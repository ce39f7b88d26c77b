// Opening and closing the settings panel.
#include "game/M_Settings.h"

#include "engine/scene/SetupCheck.h"

namespace zel {

// Goes through the off path rather than trusting how the scene was saved, so the panel object and
// isOpen agree from the start.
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
    if (Require(*this, SettingsButtonCont, "SettingsButtonCont"))
        SettingsButtonCont->SetActive(true);
    // Set even when Require finds no panel, so the toggle still alternates between its two states.
    isOpen = true;
}

void M_Settings::SettinsPanelOff() {
    if (Require(*this, SettingsButtonCont, "SettingsButtonCont"))
        SettingsButtonCont->SetActive(false);
    isOpen = false;
}

ZEL_COMPONENT(M_Settings) {
    r.Field("SettingsButtonCont", &M_Settings::SettingsButtonCont);
    r.Method("SettingPanelToggle", &M_Settings::SettingPanelToggle);
    r.Method("SettinsPanelOn", &M_Settings::SettinsPanelOn);
    r.Method("SettinsPanelOff", &M_Settings::SettinsPanelOff);
}

}  // namespace zel
