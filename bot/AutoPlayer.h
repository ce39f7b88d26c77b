// AutoPlayer: the built-in player bot. It plays the game scene only through injected pointer
// input, as a finger would: it taps the start button, drags sideways so that the next
// trampoline comes under the falling character while obstacles stay out of its way, and taps
// retry or next level on the end screens. It reads the scene to decide and never turns the
// tower itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

class Player;
class Tower;
class Trampoline;

class AutoPlayer : public Component {
public:
    static void Describe(TypeBuilder<AutoPlayer>& r);
    struct LevelResult {
        int level = 0;  // counted from 1, as the level label shows it
        bool won = false;
        float seconds = 0;  // game time from the start button to the end of the level
        int landings = 0;
        int stuns = 0;
        int bestCombo = 0;
        int gold = 0;  // what the level paid
    };

    // One line per finished level:
    // "level 3: won in 21.35 s, 14 landings, 1 stuns, best combo 6, 61 gold".
    static std::string Describe(const LevelResult& r);

    std::vector<LevelResult> results;
    // Called at the end of every level; unset, the line goes to standard output.
    std::function<void(const LevelResult&)> onLevelEnd;
    // After a loss: retry the level (true) or stop playing.
    bool retryAfterLoss = true;
    // After a win: go on to the next level (true) or stop playing.
    bool continueAfterWin = true;

    // Finger speed limit, in pixels per frame of a 1080-pixel-wide screen: a fast swipe.
    float maxDragPerFrame = 90.0f;
    // Pause before tapping a button, as a player reads the screen first.
    float menuDelay = 0.4f;
    float endScreenDelay = 1.5f;

    void Start() override;
    void LateUpdate() override;

private:
    enum class Phase { Menu, Playing, Ended, Stopped };

    // The colliders under an object, read once per object (when the tower is built, when the
    // character or its ragdoll is new) instead of searched for every frame.
    struct Part {
        Ref<Collider> collider;
        bool box = false;   // a BoxCollider: its width is the box's
        bool stun = false;  // on an object with a StunCollider
    };

    // An object on the tower as the bot sees it: its direction round the axis, its half-width
    // in degrees as seen from the axis, and its height span.
    struct Shape {
        float angle = 0;
        float halfWidth = 0;
        float yMin = 0, yMax = 0;
        float top = 0;  // height of the trampoline's body (landing surface), trampolines only
        Trampoline* trampoline = nullptr;
        // Its parts while angle and half-width are still to be worked out (Aim).
        const std::vector<Part>* parts = nullptr;
    };

    void Observe(Player& p);
    void PlayMenu(Player& p);
    void PlayLevel(Player& p, Tower& t);
    void PlayEnd(Player& p, Tower* t);

    // Taps the visible button bound to one of the given methods; false when none is shown.
    bool TapButton(std::initializer_list<const char*> methods);
    // Moves the finger by `dx` pixels (down first when lifted; lifts and grabs again at the
    // other side when the screen edge is near).
    void Drag(float dx);
    void Lift();

    // The colliders under an object, read once per object (when the tower is built, when the
    // character or its ragdoll is new) instead of searched for every frame.
    struct Parts {
        Ref<GameObject> owner;
        std::vector<Part> parts;
    };
    static const std::vector<Part>& PartsOf(Parts& cache, GameObject& go);

    // The tower's trampolines and obstacles with their height spans; angles come later (Aim).
    void CollectShapes(Tower& t);
    // The angular span and height span of the colliders (only those that stun, when
    // `stunOnly`); false when none is on.
    static bool ShapeOf(const std::vector<Part>& parts, const Vec3& axis, bool stunOnly,
                        Shape& out);
    // The two halves of ShapeOf: the height span (false when none is on), then the angle and
    // half-width.
    static bool SpanOf(const std::vector<Part>& parts, bool stunOnly, Shape& out);
    static void AngleOf(const std::vector<Part>& parts, const Vec3& axis, bool stunOnly,
                        Shape& out);
    static bool Counts(const Part& part, bool stunOnly);
    // Works out a collected shape's angle and half-width, once.
    static void Aim(Shape& s, const Vec3& axis);
    float ChooseTurn(Player& p, Tower& t);

    Phase phase_ = Phase::Menu;
    float phaseTime_ = 0;
    Ref<Player> player_;
    LevelResult current_;
    int goldAtStart_ = 0;
    bool wasJumping_ = false;
    bool wasFalling_ = false;
    float levelStart_ = 0;

    bool fingerDown_ = false;
    Vec2 finger_{0.0f};
    bool tapPending_ = false;  // a press waits for its release in the next frame
    Vec2 tapAt_{0.0f};

    // What could stun the character soon, relative to the line it falls along.
    struct DangerInfo {
        float rel, window;
        bool landable;  // a trampoline below the feet: centred under the character is fine
        bool now;       // level with the character already: it must not be swept through it
    };

    std::vector<Parts> trampolineParts_, obstacleParts_;  // by index in the tower's lists
    Parts playerParts_, ragdollParts_;
    std::vector<Shape> shapes_;  // reused every frame
    std::vector<DangerInfo> dangers_;
    // Turns of -359 to 359 degrees, and their costs in the current search.
    static constexpr int kTurns = 719;
    // How many of the cheapest turns are checked first, before the rest in order.
    static constexpr int kCheapest = 16;
    float turnCost_[kTurns] = {};
    Shape playerShape_;
};

}  // namespace zel
