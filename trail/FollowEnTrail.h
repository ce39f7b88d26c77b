// FollowEnTrail: records a leader's path, one sample per frame, and places client objects behind
// it along that path, each at its own lag in seconds or in units of distance.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace zel {

enum class FollowType { TIME = 0, DISTANCE = 1 };

// A registered follower and its lag (seconds for TIME, world units along the path for DISTANCE).
struct FollowClient {
    Ref<GameObject> client;
    FollowType followType = FollowType::TIME;
    float entrail = 0;
};

// One sample of the leader; the deltas describe the segment that ends at this sample.
struct PositionInTime {
    Vec3 position{0.0f};
    float time = 0;
    float deltaTime = 0;
    float deltaDistance = 0;
};

class FollowEnTrail : public Component {
public:
    static void Describe(TypeBuilder<FollowEnTrail>& r);
    Ref<GameObject> leader;
    // Oldest first. Samples that no registered client (or reserved lag) can read again are
    // dropped, so the list stays about twice as long as the longest lag in use; see Trim.
    std::vector<PositionInTime> positionHistory;
    std::vector<FollowClient> clients;

    // A new object named "FollowEnTrail.Create(<leader's name>);" carrying a FollowEnTrail
    // that follows `leader`.
    static FollowEnTrail* Create(GameObject& leader);

    // Registers a follower and puts it on the leader's current position at once.
    void AddTimeClient(GameObject* client, float time);
    void AddDistanceClient(GameObject* client, float distance);

    // Keeps enough history for a client of this lag to be added later and placed as if the
    // whole history had been kept. Without it, a later client whose lag is longer than every
    // lag in use finds only the kept history (see Trim).
    void ReserveLag(FollowType type, float entrail);

    // Records the leader once every frame's updates are done, then places the clients.
    void LateUpdate() override;

private:
    void AddClient(GameObject* client, FollowType type, float entrail);
    // Finds the segment `c.entrail` back from the newest sample, starting the search at
    // `cursor` (the segment found last frame: with each new sample it can only move towards
    // the newest one, so a frame costs the few samples it moved); moves `target` when it is
    // not null. Returns the oldest sample index the walk read (0 when it ran out).
    size_t Walk(const FollowClient& c, size_t& cursor, Transform* target) const;
    void Trim(size_t firstNeeded);
    // Sums of the deltas from the oldest sample up to each one, kept beside the history.
    void SyncSums();

    std::vector<FollowClient> reserved_;
    std::vector<double> timeSum_, distanceSum_;
    std::vector<size_t> cursors_, reservedCursors_;
};

}  // namespace zel
