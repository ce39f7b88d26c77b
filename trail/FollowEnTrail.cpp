// The leader's sampled path and the walk that places every client along it.
#include "trail/FollowEnTrail.h"

#include <algorithm>
#include <string>

#include "engine/run/World.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

namespace zel {
namespace {
// Dropping is batched: the dead front is cut away once it is at least this long and at least as
// long as the live part, so the cost per frame stays constant and nothing is reallocated.
constexpr size_t kTrimSlack = 64;
}  // namespace

FollowEnTrail* FollowEnTrail::Create(GameObject& leader) {
    GameObject* go = leader.scene().CreateGameObject("FollowEnTrail.Create(" + leader.name + ");");
    auto* fet = go->AddComponent<FollowEnTrail>();
    fet->leader = &leader;
    return fet;
}

void FollowEnTrail::AddTimeClient(GameObject* client, float time) {
    AddClient(client, FollowType::TIME, time);
}

void FollowEnTrail::AddDistanceClient(GameObject* client, float distance) {
    AddClient(client, FollowType::DISTANCE, distance);
}

void FollowEnTrail::AddClient(GameObject* client, FollowType type, float entrail) {
    if (!client) return;
    clients.push_back({Ref<GameObject>(client), type, entrail});
    if (GameObject* l = leader.get()) client->transform().SetPosition(l->transform().position());
}

void FollowEnTrail::ReserveLag(FollowType type, float entrail) {
    reserved_.push_back({Ref<GameObject>(), type, entrail});
}

void FollowEnTrail::LateUpdate() {
    // Without a leader there is no path to extend; the clients stay where they are.
    GameObject* l = leader.get();
    if (!l) return;
    PositionInTime s;
    s.position = l->transform().position();
    s.time = world().time.time;
    if (!positionHistory.empty()) {
        const PositionInTime& last = positionHistory.back();
        s.deltaDistance = glm::distance(s.position, last.position);
        s.deltaTime = s.time - last.time;
    }
    positionHistory.push_back(s);

    size_t firstNeeded = positionHistory.size() - 1;
    for (const FollowClient& c : clients) {
        // A destroyed client is never placed again and holds no history.
        GameObject* go = c.client.get();
        if (!go) continue;
        firstNeeded = std::min(firstNeeded, Walk(c, &go->transform()));
    }
    for (const FollowClient& c : reserved_) firstNeeded = std::min(firstNeeded, Walk(c, nullptr));
    Trim(firstNeeded);
}

size_t FollowEnTrail::Walk(const FollowClient& c, Transform* target) const {
    const size_t n = positionHistory.size();
    if (n < 2) return 0;
    size_t k = n - 1;
    float r = c.entrail;
    for (;;) {
        const PositionInTime& s = positionHistory[k];
        float d = c.followType == FollowType::TIME ? s.deltaTime : s.deltaDistance;
        if (r <= d) {
            float f = d > 0 ? math::Clamp01(r / d) : 0.0f;
            const Vec3& newer = s.position;
            const Vec3& older = positionHistory[k - 1].position;
            if (target) target->SetPosition(newer + (older - newer) * f);
            return k - 1;
        }
        r -= d;
        if (k - 1 < 1) return 0;  // the lag reaches past the history: leave the client
        --k;
    }
}

// Why dropping old samples changes no placement: the walk starts at the newest sample and only
// subtracts non-negative deltas, so when a sample is appended every client's walk stops at the
// same segment or a newer one (float subtraction is monotone too). A sample older than every
// walk's stopping segment is therefore never read again. A client whose walk runs out of history
// needs all of it, so nothing is dropped while one exists.
//
// A client added later with a longer lag than any in use (and than any ReserveLag) finds only
// the history still kept. It is treated like any client whose lag reaches past the history: it
// stays where it was put (the leader's position when it was added) until the kept history covers
// its lag, and from then on it is placed exactly as with the whole history, because the history
// is kept back to what it needs from the moment it is added.
void FollowEnTrail::Trim(size_t firstNeeded) {
    const size_t live = positionHistory.size() - firstNeeded;
    if (firstNeeded < kTrimSlack || firstNeeded < live) return;
    positionHistory.erase(positionHistory.begin(),
                          positionHistory.begin() + static_cast<std::ptrdiff_t>(firstNeeded));
}

ZEL_COMPONENT(FollowEnTrail) {
    r.Field("leader", &FollowEnTrail::leader);
}

}  // namespace zel
