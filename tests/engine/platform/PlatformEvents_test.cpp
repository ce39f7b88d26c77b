// Platform event listeners may change the listener list while an event is delivered.
#include "engine/platform/PlatformEvents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zel;

TEST(PlatformEvents, ListenersMayAddAndRemoveListenersDuringDispatch) {
    std::vector<int> calls;
    int self = 0, other = 0;
    std::vector<int> added;
    other = PlatformEvents::AddListener([&](const SDL_Event&) { calls.push_back(2); });
    self = PlatformEvents::AddListener([&](const SDL_Event&) {
        calls.push_back(1);
        PlatformEvents::RemoveListener(self);
        PlatformEvents::RemoveListener(other);
        // Enough new listeners to make the list grow while this one runs.
        for (int i = 0; i < 32; ++i)
            added.push_back(
                PlatformEvents::AddListener([&](const SDL_Event&) { calls.push_back(3); }));
    });
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    PlatformEvents::Dispatch(e);
    // "other" ran before "self" removed it; the new ones joined during the walk.
    EXPECT_EQ(calls.front(), 2);
    EXPECT_EQ(calls[1], 1);
    calls.clear();
    PlatformEvents::Dispatch(e);
    EXPECT_EQ(calls, std::vector<int>(32, 3));
    for (int id : added) PlatformEvents::RemoveListener(id);
    calls.clear();
    PlatformEvents::Dispatch(e);
    EXPECT_TRUE(calls.empty());
}
