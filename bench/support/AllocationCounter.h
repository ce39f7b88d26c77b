// Counts heap allocations of a benchmark program: the global operator new, replaced, and
// Bullet's own allocator, pointed at counting functions before anything runs.
// Include it from exactly one file of each benchmark program (each program is one file).
#pragma once

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace zel::bench {

inline std::atomic<long>& AllocationCounter() {
    static std::atomic<long> n{0};
    return n;
}
// Allocations since the program started.
inline long AllocationCount() {
    return AllocationCounter().load(std::memory_order_relaxed);
}
// For allocators that bypass operator new (Bullet's own).
inline void CountAllocation() {
    AllocationCounter().fetch_add(1, std::memory_order_relaxed);
}

inline void* CountedBulletAlloc(size_t n) {
    CountAllocation();
    return std::malloc(n);
}
inline void BulletFree(void* p) {
    std::free(p);
}
// Bullet's aligned allocations go through its plain allocation function, so this one call
// counts them all. Set during static initialisation, before any Bullet object exists.
inline const bool kBulletCounted = (btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree), true);

}  // namespace zel::bench

void* operator new(std::size_t n) {
    zel::bench::CountAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
