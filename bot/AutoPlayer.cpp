// The bot's reading of the scene and its finger. Decisions are taken after every frame's
// updates, when the tower has applied this frame's drag; the injected events reach the game in
// the next frame's input phase, exactly like a device's.
#include "bot/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/Level.h"
#include "game/M_Gold.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "player/Player.h"
#include "player/StunCollider.h"
#include "tower/Obstacle.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"

namespace zel {
namespace {

// The screen width the finger's speed limit (maxDragPerFrame) is measured on.
constexpr float kFingerReferenceWidth = 1080.0f;

// Extra clearance kept between the character and anything that could stun it.
constexpr float kClearanceDegrees = 4.0f;
// How far ahead the fall is looked at when deciding what is in the way.
constexpr float kLookAhead = 0.3f;
// A trampoline this close to straight under the character is landed on, not brushed.
constexpr float kLandableDegrees = 9.0f;
// A turn smaller than this is not worth moving the finger for.
constexpr float kDeadZoneDegrees = 0.25f;

float Wrap180(float a) {
    // The remainder of a division by 360, taken without the library call where it is plainly
    // the value itself or the value less one turn (both exact, as the remainder is): the
    // result is the same to the bit, and the turn search calls this thousands of times a frame.
    float y = a + 180.0f;
    if (y >= 360.0f && y < 720.0f)
        y -= 360.0f;
    else if (!(y > -360.0f && y < 360.0f))
        y = std::fmod(y, 360.0f);
    if (y < 0) y += 360.0f;
    return y - 180.0f;
}

float AngleAround(const Vec3& axis, const Vec3& p) {
    return std::atan2(p.x - axis.x, p.z - axis.z) * 180.0f / math::kPi;
}

}  // namespace

std::string AutoPlayer::Describe(const LevelResult& r) {
    char buf[192];
    std::snprintf(buf, sizeof buf,
                  "level %d: %s in %.2f s, %d landings, %d stuns, best combo %d, %d gold", r.level,
                  r.won ? "won" : "lost", static_cast<double>(r.seconds), r.landings, r.stuns,
                  r.bestCombo, r.gold);
    return buf;
}

void AutoPlayer::Start() {
    shapes_.reserve(64);
    dangers_.reserve(64);
}

void AutoPlayer::LateUpdate() {
    const float dt = world().time.deltaTime;
    phaseTime_ += dt;
    Input& input = world().Module<Input>();
    if (tapPending_) {
        input.InjectPointerUp(tapAt_);
        tapPending_ = false;
        return;
    }
    Level* level = Level::Current();
    Player* p = level ? level->currentPlayer.get() : nullptr;
    if (!p) return;
    if (p != player_.get()) {
        // A new character: the level was (re)built and waits on the menu.
        player_ = p;
        if (phase_ != Phase::Stopped) phase_ = Phase::Menu;
        phaseTime_ = 0;
    }
    Tower* tower = level->currentTower.get();
    switch (phase_) {
        case Phase::Menu:
            PlayMenu(*p);
            break;
        case Phase::Playing:
            if (p->isDead) {
                Lift();
                current_.won = M_Menu::SelectedSN00 == menu_screen::kWon;
                current_.seconds = world().time.time - levelStart_;
                if (M_Gold* gold = M_Gold::I()) current_.gold = gold->TotalGold() - goldAtStart_;
                results.push_back(current_);
                if (onLevelEnd)
                    onLevelEnd(current_);
                else
                    std::printf("%s\n", Describe(current_).c_str()), std::fflush(stdout);
                phase_ = Phase::Ended;
                phaseTime_ = 0;
                break;
            }
            Observe(*p);
            if (tower) PlayLevel(*p, *tower);
            break;
        case Phase::Ended:
            PlayEnd(*p, tower);
            break;
        case Phase::Stopped:
            break;
    }
}

void AutoPlayer::PlayMenu(Player& p) {
    if (p.isMove) {
        phase_ = Phase::Playing;
        phaseTime_ = 0;
        levelStart_ = world().time.time;
        current_ = LevelResult{};
        M_Level* m = M_Level::I();
        current_.level = (m ? m->LevelNumber() : 0) + 1;
        M_Gold* gold = M_Gold::I();
        goldAtStart_ = gold ? gold->TotalGold() : 0;
        wasJumping_ = p.isJumping;
        wasFalling_ = p.isFalling;
        return;
    }
    if (phaseTime_ < menuDelay) return;
    if (TapButton({"GameStart", "HandClose"})) phaseTime_ = 0;
}

void AutoPlayer::PlayEnd(Player&, Tower*) {
    if (phaseTime_ < endScreenDelay) return;
    const bool won = !results.empty() && results.back().won;
    if ((won && !continueAfterWin) || (!won && !retryAfterLoss)) {
        phase_ = Phase::Stopped;
        return;
    }
    if (TapButton({won ? "GameNextLevel" : "GameRetry"})) phaseTime_ = 0;
}

void AutoPlayer::Observe(Player& p) {
    if (p.isJumping && !wasJumping_) ++current_.landings;
    if (p.isFalling && !wasFalling_) ++current_.stuns;
    wasJumping_ = p.isJumping;
    wasFalling_ = p.isFalling;
    current_.bestCombo = std::max(current_.bestCombo, p.jumpComboCount);
}

void AutoPlayer::PlayLevel(Player& p, Tower& t) {
    // The tower takes drags only between landings, outside a stun and a centring turn; a
    // finger moved meanwhile would be wasted, so it rests.
    if (p.isJumping || p.isFalling || t.isAdjusting || !p.rb) {
        return;
    }
    const float turn = ChooseTurn(p, t);
    if (std::fabs(turn) < kDeadZoneDegrees) return;
    const float dt = world().time.deltaTime > 0 ? world().time.deltaTime : 1.0f / 60.0f;
    const float width = static_cast<float>(Screen::width());
    const float dx = Tower::DragForTurn(-turn, width, dt);
    Drag(dx);
}

float AutoPlayer::ChooseTurn(Player& p, Tower& t) {
    const Vec3 axis = t.transform().position();
    const Vec3 P = p.rb->transform().position();
    const float vy = p.rb->velocity().y;
    CollectShapes(t);
    if (!ShapeOf(PartsOf(playerParts_, p.rb->gameObject()), axis, false, playerShape_)) {
        playerShape_.yMin = P.y;
        playerShape_.yMax = P.y + 1.0f;
        playerShape_.halfWidth = 5.0f;
    }
    if (p.isRagdoll && p.charRagdoll)
        ShapeOf(PartsOf(ragdollParts_, *p.charRagdoll), axis, false, playerShape_);
    const float column = AngleAround(axis, P);
    const float feet = playerShape_.yMin;

    // Where the character will be soon: its span, stretched down by the coming fall.
    const float g = -world().settings().gravity.y * (vy < 0 ? p.FallMultiplier() : 1.0f);
    const float drop = std::min(0.0f, vy * kLookAhead - 0.5f * g * kLookAhead * kLookAhead);
    const float soonMin = feet + drop;
    const float soonMax = playerShape_.yMax + std::max(0.0f, vy * kLookAhead);

    // The next trampoline down: below the character and below the one it left.
    float ref = P.y;
    if (Trampoline* cur = p.currentTrampoline.get())
        if (GameObject* b = cur->body.get()) ref = std::min(ref, b->transform().position().y);
    Shape* target = nullptr;
    for (Shape& s : shapes_)
        if (s.trampoline && s.top < ref - 0.3f && (!target || s.top > target->top)) target = &s;
    if (target) Aim(*target, axis);

    // What could stun: anything whose stunning part the character reaches soon. A trampoline
    // the character comes down onto is no danger while it is well under it (that is a landing),
    // only when the character would brush its edge.
    dangers_.clear();
    for (Shape& s : shapes_) {
        if (&s == target && feet > s.top - 0.05f) continue;
        if (s.yMax < soonMin || s.yMin > soonMax) continue;
        Aim(s, axis);
        DangerInfo d;
        d.rel = Wrap180(s.angle - column);
        d.window = s.halfWidth + playerShape_.halfWidth + kClearanceDegrees;
        // With nothing left to aim at, the finish is the aim: every trampoline has to go.
        d.landable = s.trampoline && feet > s.top && target;
        d.now = s.yMax >= feet - 0.3f && s.yMin <= playerShape_.yMax + 0.3f;
        dangers_.push_back({d.rel, d.window, d.landable, d.now});
    }
    auto safeAt = [&](float x) {
        for (const DangerInfo& d : dangers_) {
            const float r = std::fabs(Wrap180(d.rel + x));
            if (r >= d.window) continue;
            if (d.landable && r <= kLandableDegrees) continue;
            return false;
        }
        return true;
    };
    auto sweepClear = [&](float x) {
        for (const DangerInfo& d : dangers_) {
            if (!d.now || d.landable) continue;
            // The object moves from rel to rel + x; it must not cross the window on the way
            // (one already inside may only leave it).
            const float from = d.rel, to = d.rel + x;
            const float lo = std::min(from, to), hi = std::max(from, to);
            const bool inside = std::fabs(from) < d.window;
            if (inside) {
                if (std::fabs(Wrap180(to)) < std::fabs(from)) return false;
                continue;
            }
            for (float k : {-360.0f, 0.0f, 360.0f})
                if (hi > k - d.window && lo < k + d.window) return false;
        }
        return true;
    };

    // Every turn short of a full one either way, scored by how close it brings the aim and how
    // far it turns; unsafe ones are out. The long way round is sometimes the only clear one.
    // The cheapest safe turn wins, the first in order from -359 on a tie. The cheapest few
    // are gathered in one pass and checked for safety cheapest first: usually the first or
    // second is safe, instead of all 719 being checked.
    const float aim = target ? target->angle - column : 0.0f;
    int cheapest[kCheapest];
    int kept = 0;
    for (int k = 0; k < kTurns; ++k) {
        const float x = static_cast<float>(k - kTurns / 2);
        float cost = 0.02f * std::fabs(x);
        if (target) cost += std::fabs(Wrap180(aim + x));
        turnCost_[k] = cost;
        if (!(cost < 1e9f)) continue;
        if (kept == kCheapest && !(cost < turnCost_[cheapest[kCheapest - 1]])) continue;
        // After every one as cheap: on a tie the earlier turn stays ahead.
        int at = kept < kCheapest ? kept++ : kCheapest - 1;
        for (; at > 0 && cost < turnCost_[cheapest[at - 1]]; --at) cheapest[at] = cheapest[at - 1];
        cheapest[at] = k;
    }
    auto safe = [&](int k) {
        const float x = static_cast<float>(k - kTurns / 2);
        return safeAt(x) && sweepClear(x);
    };
    int pick = -1;
    for (int i = 0; i < kept && pick < 0; ++i)
        if (safe(cheapest[i])) pick = cheapest[i];
    if (pick < 0 && kept == kCheapest) {
        // Crowded: the rest in order, each checked only when it would beat the best so far.
        for (int i = 0; i < kept; ++i) turnCost_[cheapest[i]] = 1e9f;  // known unsafe
        float bestCost = 1e9f;
        for (int k = 0; k < kTurns; ++k)
            if (turnCost_[k] < bestCost && safe(k)) bestCost = turnCost_[k], pick = k;
    }
    const bool found = pick >= 0;
    float best = found ? static_cast<float>(pick - kTurns / 2) : 0.0f;
    // Not found: nowhere is safe, so it keeps still rather than sweep into something.
    // Fine aim: the last degree by the exact amount.
    if (found && target && std::fabs(best - Wrap180(column - target->angle)) < 1.0f &&
        safeAt(Wrap180(column - target->angle)))
        best = Wrap180(column - target->angle);
    const float dt = world().time.deltaTime > 0 ? world().time.deltaTime : 1.0f / 60.0f;
    const float maxTurn = dt * maxDragPerFrame *
                          (Tower::kDragReferenceWidth / kFingerReferenceWidth) *
                          Tower::kDragDegreesPerPixel;
    return std::clamp(best, -maxTurn, maxTurn);
}

const std::vector<AutoPlayer::Part>& AutoPlayer::PartsOf(Parts& cache, GameObject& go) {
    if (cache.owner.get() == &go) return cache.parts;
    cache.owner = Ref<GameObject>(&go);
    cache.parts.clear();
    // Inactive ones too: a part switched on later counts from then on.
    std::vector<Collider*> colliders;
    go.GetComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders)
        cache.parts.push_back({Ref<Collider>(c), dynamic_cast<BoxCollider*>(c) != nullptr,
                               c->gameObject().GetComponent<StunCollider>() != nullptr});
    return cache.parts;
}

void AutoPlayer::CollectShapes(Tower& t) {
    // Heights only: the angles are worked out for the few shapes that matter this frame.
    shapes_.clear();
    trampolineParts_.resize(t.trampolines.size());
    obstacleParts_.resize(t.obstacles.size());
    for (size_t i = 0; i < t.trampolines.size(); ++i) {
        Trampoline* tramp = t.trampolines[i].get();
        if (!tramp || !tramp->gameObject().activeInHierarchy()) continue;
        Shape s;
        const std::vector<Part>& parts = PartsOf(trampolineParts_[i], tramp->gameObject());
        if (!SpanOf(parts, true, s)) continue;
        s.trampoline = tramp;
        s.parts = &parts;
        GameObject* body = tramp->body.get();
        s.top = body ? body->transform().position().y : s.yMax;
        shapes_.push_back(s);
    }
    for (size_t i = 0; i < t.obstacles.size(); ++i) {
        Obstacle* o = t.obstacles[i].get();
        if (!o || !o->gameObject().activeInHierarchy()) continue;
        Shape s;
        const std::vector<Part>& parts = PartsOf(obstacleParts_[i], o->gameObject());
        if (!SpanOf(parts, true, s)) continue;
        s.parts = &parts;
        shapes_.push_back(s);
    }
}

bool AutoPlayer::Counts(const Part& part, bool stunOnly) {
    // On the tower only what stuns is in the way; landing on a trampoline that was not the aim
    // is harmless.
    if (stunOnly && !part.stun) return false;
    Collider* c = part.collider.get();
    return c && c->enabled() && c->gameObject().activeInHierarchy();
}

bool AutoPlayer::SpanOf(const std::vector<Part>& parts, bool stunOnly, Shape& out) {
    bool any = false;
    for (const Part& part : parts) {
        if (!Counts(part, stunOnly)) continue;
        const Bounds b = part.collider->bounds();
        if (!any) {
            out.yMin = b.Min().y;
            out.yMax = b.Max().y;
            any = true;
        } else {
            out.yMin = std::min(out.yMin, b.Min().y);
            out.yMax = std::max(out.yMax, b.Max().y);
        }
    }
    return any;
}

void AutoPlayer::AngleOf(const std::vector<Part>& parts, const Vec3& axis, bool stunOnly,
                         Shape& out) {
    bool any = false;
    float lo = 0, hi = 0, base = 0;
    for (const Part& part : parts) {
        if (!Counts(part, stunOnly)) continue;
        Collider* c = part.collider.get();
        const Bounds b = c->bounds();
        // The angle from where the collider is now (the bounds lag a physics step behind a
        // turning tower); its width across the line of sight from the axis from its own box
        // (objects on the tower face outwards, so that is the box's local x), else the bounds.
        const Vec3 centre = c->transform().TransformPoint(c->center);
        const float radius = std::max(std::hypot(centre.x - axis.x, centre.z - axis.z), 0.01f);
        float across = std::max(b.Extents().x, b.Extents().z);
        if (part.box)
            across = 0.5f * static_cast<BoxCollider*>(c)->size.x * c->transform().lossyScale().x;
        const float half = std::atan2(across, radius) * 180.0f / math::kPi;
        const float a = AngleAround(axis, centre);
        if (!any) {
            base = a;
            lo = -half;
            hi = half;
            any = true;
        } else {
            const float rel = Wrap180(a - base);
            lo = std::min(lo, rel - half);
            hi = std::max(hi, rel + half);
        }
    }
    if (!any) return;
    out.angle = Wrap180(base + (lo + hi) * 0.5f);
    out.halfWidth = (hi - lo) * 0.5f;
}

bool AutoPlayer::ShapeOf(const std::vector<Part>& parts, const Vec3& axis, bool stunOnly,
                         Shape& out) {
    if (!SpanOf(parts, stunOnly, out)) return false;
    AngleOf(parts, axis, stunOnly, out);
    return true;
}

void AutoPlayer::Aim(Shape& s, const Vec3& axis) {
    if (!s.parts) return;
    AngleOf(*s.parts, axis, true, s);
    if (s.trampoline)
        if (GameObject* body = s.trampoline->body.get())
            s.angle = AngleAround(axis, body->transform().position());
    s.parts = nullptr;
}

bool AutoPlayer::TapButton(std::initializer_list<const char*> methods) {
    auto& ui = world().Module<UiModule>();
    ui.Collect();
    for (const UiModule::Item& item : ui.items()) {
        if (item.kind != UiModule::Item::kButton) continue;
        auto* button = static_cast<Button*>(item.component);
        if (!button->interactable) continue;
        bool match = false;
        for (const ButtonCall& call : button->onClick)
            for (const char* m : methods) match = match || call.method == m;
        if (!match) continue;
        const Vec2 at = (item.rect.ScreenMin() + item.rect.ScreenMax()) * 0.5f;
        // Covered by something drawn on top: not tappable from here.
        if (ui.ButtonAt(at) != button) continue;
        Lift();
        world().Module<Input>().InjectPointerDown(at);
        tapPending_ = true;
        tapAt_ = at;
        return true;
    }
    return false;
}

void AutoPlayer::Drag(float dx) {
    Input& input = world().Module<Input>();
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    const float margin = width * 0.08f;
    if (!fingerDown_) {
        // Grab at the side the drag moves away from, below the middle, off the interface.
        auto& ui = world().Module<UiModule>();
        const float x = dx > 0 ? width * 0.15f : width * 0.85f;
        Vec2 at{x, height * 0.4f};
        for (float fy : {0.4f, 0.5f, 0.3f, 0.6f, 0.2f}) {
            at = {x, height * fy};
            if (!ui.IsPointerOverUi(at)) break;
        }
        finger_ = at;
        input.InjectPointerDown(finger_);
        fingerDown_ = true;
        return;
    }
    const float next = finger_.x + dx;
    if (next < margin || next > width - margin) {
        Lift();  // out of room: let go and grab again at the other side
        return;
    }
    finger_.x = next;
    input.InjectPointerMove(finger_);
}

void AutoPlayer::Lift() {
    if (!fingerDown_) return;
    world().Module<Input>().InjectPointerUp(finger_);
    fingerDown_ = false;
}

ZEL_COMPONENT(AutoPlayer) {
    r.Field("retryAfterLoss", &AutoPlayer::retryAfterLoss);
    r.Field("continueAfterWin", &AutoPlayer::continueAfterWin);
    r.Field("maxDragPerFrame", &AutoPlayer::maxDragPerFrame);
}

}  // namespace zel
