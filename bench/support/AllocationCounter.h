// Counts heap allocations of a benchmark program by replacing the global operator new.
// Include it from exactly one file of each benchmark program (each program is one file).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace zel::bench {

inline std::atomic<long>& AllocationCounter() {
    static std::atomic<long> n{0};
    return n;
}
// Allocations since the program started.
inline long AllocationCount() { return AllocationCounter().load(std::memory_order_relaxed); }
// For allocators that bypass operator new (Bullet's own).
inline void CountAllocation() { AllocationCounter().fetch_add(1, std::memory_order_relaxed); }

}  // namespace zel::bench

void* operator new(std::size_t n) {
    zel::bench::CountAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
