// M_Gold: the stored gold total and the labels that show it, the gold a won level pays, and the
// shop's spending.
#pragma once

#include <string>
#include <vector>

#include "game/Manager.h"

namespace zel {

class Label;
class GoldReward;

class M_Gold : public Manager<M_Gold, ManagerStore::OnCreate> {
public:
    static void Describe(TypeBuilder<M_Gold>& r);
    static constexpr const char* kKey = "TotalGold";

    std::vector<Ref<Label>> TotalGoldTexts;
    // The win screen's coins that fly to the counter; none: the counter jumps to the total.
    Ref<GoldReward> rewardEffect;
    // What a won level pays: levelBase + levelStep per level number (up to levelStepCap levels)
    // + comboBonus per step of the best combo.
    int levelBase = 25;
    int levelStep = 2;
    int levelStepCap = 50;
    int comboBonus = 5;

    // 0 when nothing is stored.
    int TotalGold() const;
    // Stores at once and shows the value on every gold label.
    void SetTotalGold(int value);
    // Shows `value` without storing it: the count-up of a payout.
    void ShowGold(int value);

    // Pays a won level: stores the new total at once (never past the largest total) and lets
    // the reward effect count the labels up to it. Returns the gold paid.
    int EarnLevelGold(int _levelNumber, int _bestCombo);
    int LevelReward(int _levelNumber, int _bestCombo) const;
    // Takes `price` from the total when it holds that much.
    bool Spend(int price);

    // The counter's text: whole numbers up to 9999, larger ones shortened to three figures at
    // most, never rounded up ("12.3K", "123K", "1.2M").
    static std::string FormatGold(int value);

protected:
    void Created() override;
};

}  // namespace zel
