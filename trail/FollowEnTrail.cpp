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
    SyncSums();
    positionHistory.push_back(s);
    timeSum_.push_back((timeSum_.empty() ? 0.0 : timeSum_.back()) + double(s.deltaTime));
    distanceSum_.push_back((distanceSum_.empty() ? 0.0 : distanceSum_.back()) +
                           double(s.deltaDistance));

    // Clients added or removed by hand start their search at the oldest segment.
    cursors_.resize(clients.size(), 1);
    reservedCursors_.resize(reserved_.size(), 1);
    size_t firstNeeded = positionHistory.size() - 1;
    for (size_t i = 0; i < clients.size(); ++i) {
        // A destroyed client is never placed again and holds no history.
        GameObject* go = clients[i].client.get();
        if (!go) continue;
        firstNeeded = std::min(firstNeeded, Walk(clients[i], cursors_[i], &go->transform()));
    }
    for (size_t i = 0; i < reserved_.size(); ++i)
        firstNeeded = std::min(firstNeeded, Walk(reserved_[i], reservedCursors_[i], nullptr));
    Trim(firstNeeded);
}

void FollowEnTrail::SyncSums() {
    if (timeSum_.size() == positionHistory.size()) return;
    // The history was changed from outside: sum it again.
    timeSum_.clear();
    distanceSum_.clear();
    double t = 0, d = 0;
    for (const PositionInTime& p : positionHistory) {
        timeSum_.push_back(t += double(p.deltaTime));
        distanceSum_.push_back(d += double(p.deltaDistance));
    }
}

size_t FollowEnTrail::Walk(const FollowClient& c, size_t& cursor, Transform* target) const {
    const size_t n = positionHistory.size();
    if (n < 2) return 0;
    const std::vector<double>& sum = c.followType == FollowType::TIME ? timeSum_ : distanceSum_;
    const double newest = sum[n - 1];
    const double lag = c.entrail;
    // The segment ending at sample k holds the point `lag` back when the path from sample k-1
    // to the newest is at least that long; the newest such k is the one.
    auto reaches = [&](size_t k) { return newest - sum[k - 1] >= lag; };
    size_t k = std::clamp<size_t>(cursor, 1, n - 1);
    if (!reaches(k)) {
        while (k > 1 && !reaches(k)) --k;
        if (!reaches(k)) {
            cursor = 1;
            return 0;  // the lag reaches past the history: leave the client
        }
    }
    while (k + 1 < n && reaches(k + 1)) ++k;
    cursor = k;
    const PositionInTime& s = positionHistory[k];
    const float d = c.followType == FollowType::TIME ? s.deltaTime : s.deltaDistance;
    const float r = static_cast<float>(lag - (newest - sum[k]));
    const float f = d > 0 ? math::Clamp01(r / d) : 0.0f;
    const Vec3& newer = s.position;
    const Vec3& older = positionHistory[k - 1].position;
    if (target) target->SetPosition(newer + (older - newer) * f);
    return k - 1;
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
    const auto cut = static_cast<std::ptrdiff_t>(firstNeeded);
    positionHistory.erase(positionHistory.begin(), positionHistory.begin() + cut);
    timeSum_.erase(timeSum_.begin(), timeSum_.begin() + cut);
    distanceSum_.erase(distanceSum_.begin(), distanceSum_.begin() + cut);
    for (auto* list : {&cursors_, &reservedCursors_})
        for (size_t& k : *list) k = k > firstNeeded ? k - firstNeeded : 1;
}

ZEL_COMPONENT(FollowEnTrail) {
    r.Field("leader", &FollowEnTrail::leader);
}

}  // namespace zel
