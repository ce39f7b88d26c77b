// The bot's reading of the scene and its finger. Decisions are taken after every frame's
// updates, when the tower has applied this frame's drag; the injected events reach the game in
// the next frame's input phase, exactly like a device's.
#include "bot/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/Level.h"
#include "game/M_Level.h"
#include "game/M_Menu.h"
#include "player/Player.h"
#include "tower/Obstacle.h"
#include "tower/Tower.h"
#include "tower/Trampoline.h"

namespace zel {
namespace {

// Screens of the menu table that the end of a level shows first (see M_Game).
constexpr int kWinScreen = 2;

// The drag's scale: degrees of turn per pixel of a 1920-pixel-wide screen per second.
constexpr float kDegreesPerPixelSecond = 5.0f;
constexpr float kReferenceWidth = 1920.0f;

// Extra clearance kept between the character and anything that could stun it.
constexpr float kClearanceDegrees = 4.0f;
// How far ahead the fall is looked at when deciding what is in the way.
constexpr float kLookAhead = 0.3f;
// A turn smaller than this is not worth moving the finger for.
constexpr float kDeadZoneDegrees = 0.25f;

float Wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

float AngleAround(const Vec3& axis, const Vec3& p) {
    return std::atan2(p.x - axis.x, p.z - axis.z) * 180.0f / math::kPi;
}

Level* CurrentLevel() {
    M_Level* m = M_Level::I();
    return m ? m->currentLevel.get() : nullptr;
}

}  // namespace

std::string AutoPlayer::Describe(const LevelResult& r) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "level %d: %s in %.2f s, %d landings, %d stuns, best combo %d",
                  r.level, r.won ? "won" : "lost", static_cast<double>(r.seconds), r.landings,
                  r.stuns, r.bestCombo);
    return buf;
}

void AutoPlayer::Start() {
    shapes_.reserve(64);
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
    Level* level = CurrentLevel();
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
                current_.won = M_Menu::SelectedSN00 == kWinScreen;
                current_.seconds = world().time.time - levelStart_;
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
    // The tower's yaw changes by -(dt * dx * 1920 / width * 5) for a move of dx pixels.
    const float dx = -turn * width / (dt * kReferenceWidth * kDegreesPerPixelSecond);
    Drag(dx);
}

float AutoPlayer::ChooseTurn(Player& p, Tower& t) {
    const Vec3 axis = t.transform().position();
    const Vec3 P = p.rb->transform().position();
    const float vy = p.rb->velocity().y;
    CollectShapes(t, axis);
    if (!ShapeOf(p.rb->gameObject(), axis, playerShape_)) {
        playerShape_.yMin = P.y;
        playerShape_.yMax = P.y + 1.0f;
        playerShape_.halfWidth = 5.0f;
    }
    if (p.isRagdoll && p.charRagdoll) ShapeOf(*p.charRagdoll, axis, playerShape_);
    const float column = AngleAround(axis, P);

    // Where the character will be soon: its span, stretched down by the coming fall.
    const float g = 9.81f * (vy < 0 ? p.FallMultiplier() : 1.0f);
    const float drop = std::min(0.0f, vy * kLookAhead - 0.5f * g * kLookAhead * kLookAhead);
    const float bandMin = playerShape_.yMin + drop;
    const float bandMax = playerShape_.yMax + std::max(0.0f, vy * kLookAhead);

    // The next trampoline down: below the character and below the one it left.
    float ref = P.y;
    if (Trampoline* cur = p.currentTrampoline.get())
        if (GameObject* b = cur->body.get()) ref = std::min(ref, b->transform().position().y);
    const Shape* target = nullptr;
    for (const Shape& s : shapes_)
        if (s.trampoline && s.top < ref - 0.3f && (!target || s.top > target->top)) target = &s;

    // Everything in the character's way soon, other than the trampoline it is meant to land on
    // while it is still above it.
    auto inBand = [&](const Shape& s) {
        if (&s == target && playerShape_.yMin > s.top - 0.05f) return false;
        return s.yMax >= bandMin && s.yMin <= bandMax;
    };
    auto window = [&](const Shape& s) {
        return s.halfWidth + playerShape_.halfWidth + kClearanceDegrees;
    };

    // Already in the way: turn it out by the nearer side.
    float escape = 0;
    for (const Shape& s : shapes_) {
        if (!inBand(s)) continue;
        const float rel = Wrap180(s.angle - column);
        const float w = window(s);
        if (std::fabs(rel) >= w) continue;
        const float out = rel >= 0 ? w - rel + 0.5f : -w - rel - 0.5f;
        if (std::fabs(out) > std::fabs(escape)) escape = out;
    }
    float wanted = 0;
    if (escape != 0) {
        wanted = escape;
    } else if (target) {
        const float d1 = Wrap180(column - target->angle);
        const float d2 = d1 - std::copysign(360.0f, d1);
        // How far a turn can go before it sweeps something into the character's way.
        auto reach = [&](float d) {
            float free = std::fabs(d);
            for (const Shape& s : shapes_) {
                if (!inBand(s) || &s == target) continue;
                const float rel = Wrap180(s.angle - column);
                const float w = window(s);
                // Turning by x moves the object to rel + x; it enters the window at the side
                // facing the turn.
                float enter = d > 0 ? -w - rel : rel - w;
                if (enter < 0) enter += 360.0f;
                free = std::min(free, enter);
            }
            return free;
        };
        const float r1 = reach(d1), r2 = reach(d2);
        if (r1 >= std::fabs(d1))
            wanted = d1;
        else if (r2 >= std::fabs(d2))
            wanted = d2;
        else  // both ways blocked for now: go as far as is safe the freer way and wait there
            wanted = r1 >= r2 ? std::copysign(std::max(0.0f, r1 - 0.5f), d1)
                              : std::copysign(std::max(0.0f, r2 - 0.5f), d2);
    }
    const float dt = world().time.deltaTime > 0 ? world().time.deltaTime : 1.0f / 60.0f;
    const float maxTurn =
        dt * maxDragPerFrame * (kReferenceWidth / 1080.0f) * kDegreesPerPixelSecond;
    return std::clamp(wanted, -maxTurn, maxTurn);
}

void AutoPlayer::CollectShapes(Tower& t, const Vec3& axis) {
    shapes_.clear();
    for (const Ref<Trampoline>& tr : t.trampolines) {
        Trampoline* tramp = tr.get();
        if (!tramp || !tramp->gameObject().activeInHierarchy()) continue;
        Shape s;
        if (!ShapeOf(tramp->gameObject(), axis, s)) continue;
        s.trampoline = tramp;
        GameObject* body = tramp->body.get();
        s.top = body ? body->transform().position().y : s.yMax;
        if (body) s.angle = AngleAround(axis, body->transform().position());
        shapes_.push_back(s);
    }
    for (const Ref<Obstacle>& ob : t.obstacles) {
        Obstacle* o = ob.get();
        if (!o || !o->gameObject().activeInHierarchy()) continue;
        Shape s;
        if (ShapeOf(o->gameObject(), axis, s)) shapes_.push_back(s);
    }
}

bool AutoPlayer::ShapeOf(GameObject& go, const Vec3& axis, Shape& out) const {
    static thread_local std::vector<Collider*> colliders;
    colliders.clear();
    go.GetComponentsInChildren<Collider>(colliders);
    bool any = false;
    float lo = 0, hi = 0, base = 0;
    for (Collider* c : colliders) {
        if (!c->enabled()) continue;
        const Bounds b = c->bounds();
        const Vec3 e = b.Extents();
        // The angle from where the collider is now (the bounds lag a physics step behind a
        // turning tower), its width from the bounds.
        const Vec3 centre = c->transform().TransformPoint(c->center);
        const float radius = std::hypot(centre.x - axis.x, centre.z - axis.z);
        const float half =
            std::atan2(std::max(e.x, e.z), std::max(radius, 0.01f)) * 180.0f / math::kPi;
        const float a = AngleAround(axis, centre);
        if (!any) {
            base = a;
            lo = -half;
            hi = half;
            out.yMin = b.Min().y;
            out.yMax = b.Max().y;
            any = true;
        } else {
            const float rel = Wrap180(a - base);
            lo = std::min(lo, rel - half);
            hi = std::max(hi, rel + half);
            out.yMin = std::min(out.yMin, b.Min().y);
            out.yMax = std::max(out.yMax, b.Max().y);
        }
    }
    if (!any) return false;
    out.angle = Wrap180(base + (lo + hi) * 0.5f);
    out.halfWidth = (hi - lo) * 0.5f;
    return true;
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
