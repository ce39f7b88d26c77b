// M_Gold: the stored gold total and the labels that show it. Nothing in the game earns or
// spends gold; the total is stored, shown and wiped.
#pragma once

#include <vector>

#include "game/Manager.h"

namespace zel {

class Label;

class M_Gold : public Manager<M_Gold, ManagerStore::OnCreate> {
public:
    static void Describe(TypeBuilder<M_Gold>& r);
    static constexpr const char* kKey = "TotalGold";

    std::vector<Ref<Label>> TotalGoldTexts;

    // 0 when nothing is stored.
    int TotalGold() const;
    // Stores at once and shows the value on every gold label.
    void SetTotalGold(int value);

protected:
    void Created() override;
};

}  // namespace zel
