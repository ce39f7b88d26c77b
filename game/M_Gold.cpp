// The stored gold total, its labels, level payouts and spending.
#include "game/M_Gold.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "engine/platform/Prefs.h"
#include "engine/ui/Label.h"
#include "game/GoldReward.h"

namespace zel {

// Keeps the gold total in Prefs and mirrors it on the labels. SetTotalGold stores and shows in one
// step, while EarnLevelGold stores first and leaves the showing to the reward effect when that is
// active. Created runs the stored total through SetTotalGold, so the labels are right from the
// start.
void M_Gold::Created() {
    SetTotalGold(TotalGold());
}

int M_Gold::TotalGold() const {
    return Prefs::GetInt(kKey, 0);
}

void M_Gold::SetTotalGold(int value) {
    Prefs::SetInt(kKey, value);
    ShowGold(value);
}

void M_Gold::ShowGold(int value) {
    const std::string text = FormatGold(value);
    for (const Ref<Label>& l : TotalGoldTexts)
        if (Label* label = l.get()) label->SetText(text);
}

std::string M_Gold::FormatGold(int value) {
    if (value < 10000) return std::to_string(value);
    static constexpr struct {
        long long unit;
        char suffix;
    } kUnits[] = {{1000000000LL, 'B'}, {1000000LL, 'M'}, {1000LL, 'K'}};
    const long long v = value;
    // Units run from largest to smallest, so the first that fits is the right one.
    for (const auto& u : kUnits) {
        if (v < u.unit) continue;
        // Tenths of the unit, cut rather than rounded: 999,999 stays "999K", not "1000K".
        const long long tenths = v * 10 / u.unit;
        char buf[16];
        // 12,345 gives 123 tenths and "12.3K"; 123,456 gives 1234 and drops the decimal for
        // "123K"; 20,000 gives 200 and reads "20K".
        if (tenths >= 1000 || tenths % 10 == 0)
            std::snprintf(buf, sizeof buf, "%lld%c", tenths / 10, u.suffix);
        else
            std::snprintf(buf, sizeof buf, "%lld.%lld%c", tenths / 10, tenths % 10, u.suffix);
        return buf;
    }
    return std::to_string(value);
}

int M_Gold::LevelReward(int _levelNumber, int _bestCombo) const {
    // The inner max keeps clamp's upper bound from falling below its lower one when levelStepCap
    // is negative.
    const long long levels = std::clamp(_levelNumber, 0, std::max(levelStepCap, 0));
    const long long combo = std::clamp(_bestCombo, 0, 1000);
    // Summed in long long so large settings do not overflow int before the final clamp. With the
    // defaults, level number 10 and combo 4 pay 25 + 20 + 20 = 65.
    const long long r = static_cast<long long>(levelBase) + levelStep * levels + comboBonus * combo;
    return static_cast<int>(std::clamp(r, 0LL, static_cast<long long>(INT_MAX)));
}

int M_Gold::EarnLevelGold(int _levelNumber, int _bestCombo) {
    const int before = std::max(TotalGold(), 0);
    const int reward = LevelReward(_levelNumber, _bestCombo);
    // The reward is never negative, so INT_MAX - reward cannot overflow. At the ceiling the gold
    // paid, after - before, is less than the reward.
    const int after = before > INT_MAX - reward ? INT_MAX : before + reward;
    Prefs::SetInt(kKey, after);
    if (GoldReward* effect = rewardEffect.get(); effect && effect->gameObject().activeInHierarchy())
        effect->Play(before, after);
    else
        ShowGold(after);
    return after - before;
}

bool M_Gold::Spend(int price) {
    const int total = TotalGold();
    // A negative price is refused because subtracting it would add gold.
    if (price < 0 || total < price) return false;
    SetTotalGold(total - price);
    return true;
}

ZEL_COMPONENT(M_Gold) {
    r.Field("TotalGoldTexts", &M_Gold::TotalGoldTexts);
    r.Field("rewardEffect", &M_Gold::rewardEffect);
    r.Field("levelBase", &M_Gold::levelBase);
    r.Field("levelStep", &M_Gold::levelStep);
    r.Field("levelStepCap", &M_Gold::levelStepCap);
    r.Field("comboBonus", &M_Gold::comboBonus);
}

}  // namespace zel
