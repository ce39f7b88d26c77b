// The stored gold total and its labels.
#include "game/M_Gold.h"

#include <string>

#include "engine/platform/Prefs.h"
#include "engine/ui/Label.h"

namespace zel {

void M_Gold::Created() {
    SetTotalGold(TotalGold());
}

int M_Gold::TotalGold() const {
    return Prefs::GetInt(kKey, 0);
}

void M_Gold::SetTotalGold(int value) {
    Prefs::SetInt(kKey, value);
    const std::string text = std::to_string(value);
    for (const Ref<Label>& l : TotalGoldTexts)
        if (Label* label = l.get()) label->SetText(text);
}

ZEL_COMPONENT(M_Gold) {
    r.Field("TotalGoldTexts", &M_Gold::TotalGoldTexts);
}

}  // namespace zel
