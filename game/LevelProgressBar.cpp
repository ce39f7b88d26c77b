// The level progress bar.
#include "game/LevelProgressBar.h"

#include <algorithm>
#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "player/Player.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"

namespace zel {

float LevelProgressBar::Progress(float top, float bottom, float y) {
    if (!(top - bottom > 1e-3f)) return 0.0f;
    return std::clamp((top - y) / (top - bottom), 0.0f, 1.0f);
}

void LevelProgressBar::Update() {
    Tower* tower = Level::CurrentTower();
    Player* player = Level::CurrentPlayer();
    if (tower != tower_.get()) {  // a new level: start from empty
        tower_ = tower;
        progress_ = 0;
    }
    if (M_Level* ml = M_Level::I(); ml && ml->LevelNumber() != shownLevel_) {
        shownLevel_ = ml->LevelNumber();
        if (Label* l = thisLevel.get()) l->SetText(std::to_string(shownLevel_ + 1LL));
        if (Label* l = nextLevel.get()) l->SetText(std::to_string(shownLevel_ + 2LL));
    }
    if (tower && player && player->rb && !tower->trampolines.empty() && tower->trampolines[0] &&
        tower->finishGO) {
        const float top = tower->trampolines[0]->transform().position().y;
        const float bottom = tower->finishGO->transform().position().y;
        const float y = player->rb->transform().position().y;
        progress_ = std::max(progress_, Progress(top, bottom, y));
    }
    if (RectTransform* f = fill.get()) f->anchorMax.x = progress_;
    if (RectTransform* m = marker.get()) m->anchorMin.x = m->anchorMax.x = progress_;
}

ZEL_COMPONENT(LevelProgressBar) {
    r.Field("fill", &LevelProgressBar::fill);
    r.Field("marker", &LevelProgressBar::marker);
    r.Field("thisLevel", &LevelProgressBar::thisLevel);
    r.Field("nextLevel", &LevelProgressBar::nextLevel);
}

}  // namespace zel
