// M_Level: the stored level number, the labels that show it, and the scene's current Level.
#pragma once

#include <vector>

#include "game/Manager.h"

namespace zel {

class Label;
class Level;

class M_Level : public Manager<M_Level, ManagerStore::OnCreate> {
public:
    static void Describe(TypeBuilder<M_Level>& r);
    static constexpr const char* kKey = "LevelNumber";

    Ref<Level> currentLevel;
    std::vector<Ref<Label>> levelTexts;

    // Counted from 0; 0 when nothing (or a negative number) is stored.
    int LevelNumber() const;
    // Stores at once, then shows "Level " + (value + 1) on every level label.
    void SetLevelNumber(int value);

protected:
    void Created() override;
};

}  // namespace zel
