// The stored level number and its labels.
#include "game/M_Level.h"

#include <algorithm>
#include <string>

#include "engine/platform/Prefs.h"
#include "engine/ui/Label.h"
#include "game/Level.h"

namespace zel {

void M_Level::Created() {
    SetLevelNumber(LevelNumber());
}

// The game never stores a negative number; an edited or damaged file may, and it reads as the
// first level rather than as one that cannot be built or shown.
int M_Level::LevelNumber() const {
    return std::max(0, Prefs::GetInt(kKey, 0));
}

void M_Level::SetLevelNumber(int value) {
    Prefs::SetInt(kKey, value);
    const std::string text = "Level " + std::to_string(static_cast<long long>(value) + 1);
    for (const Ref<Label>& l : levelTexts)
        if (Label* label = l.get()) label->SetText(text);
}

ZEL_COMPONENT(M_Level) {
    r.Field("levelTexts", &M_Level::levelTexts);
}

}  // namespace zel
