// The listener list every engine event uses: changes made by the listeners while it is called.
#include "engine/core/CallbackList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zel;

namespace {
// Compares equal to null once its owner is gone, as Ref does.
struct Guard {
    std::weak_ptr<int> owner;
    friend bool operator==(const Guard& g, std::nullptr_t) { return g.owner.expired(); }
};
}  // namespace

TEST(CallbackList, ListenersChangingTheListWhileItIsCalled) {
    CallbackList<void(int)> list;
    std::vector<std::string> log;
    int self = 0, victim = 0;
    list.Add([&](int n) { log.push_back("a" + std::to_string(n)); });
    self = list.Add([&](int n) {
        log.push_back("self" + std::to_string(n));
        list.Remove(self);  // runs to its end, then is gone
        // Enough new listeners to move the list while this one runs (ASan sees a freed one).
        for (int i = 0; i < 64; ++i) list.Add([&](int) { log.push_back("late"); });
        log.push_back("self still here");
    });
    victim = list.Add([&](int) { log.push_back("victim"); });
    list.Add([&](int) { list.Remove(victim); });
    list.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "self1", "self still here", "victim"}));
    log.clear();
    list.Invoke(2);
    // Removed ones are gone; the 64 added during the first call run from the second on.
    ASSERT_EQ(log.size(), 65u);
    EXPECT_EQ(log[0], "a2");
    EXPECT_EQ(list.size(), 66u);
}

TEST(CallbackList, NestedCallsSkipTheRunningListenerAndOwnersThatAreGone) {
    struct Owner {
        std::shared_ptr<int> alive = std::make_shared<int>(1);
    };
    CallbackList<void(int&), Guard> list;
    auto owner = std::make_unique<Owner>();
    int depth = 0, calls = 0, guarded = 0;
    auto forever = std::make_shared<int>(1);
    list.Add(
        [&](int& d) {
            ++calls;
            if (d++ == 0) list.Invoke(d);  // a hook that renders another camera
        },
        Guard{forever});
    list.Add([&](int&) { ++guarded; }, Guard{owner->alive});
    list.Invoke(depth);
    EXPECT_EQ(calls, 1);    // the running one is not called again from inside itself
    EXPECT_EQ(guarded, 2);  // the other one hears both
    owner.reset();
    list.Invoke(depth);
    EXPECT_EQ(guarded, 2);
    EXPECT_EQ(list.size(), 1u);
}
