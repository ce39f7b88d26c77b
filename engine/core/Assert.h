// Programmer errors (a null that cannot be, an index out of range) stop debug and sanitizer builds
// where they happen; release builds carry no check. Bad content is a load error, never an assert.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace zel::detail {
[[noreturn]] inline void AssertFailed(const char* cond, const char* what, const char* file,
                                      int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, what, cond);
    std::abort();
}
}  // namespace zel::detail

#ifdef NDEBUG
#define ZEL_ASSERT(cond, what) ((void)0)
#else
#define ZEL_ASSERT(cond, what) \
    ((cond) ? (void)0 : ::zel::detail::AssertFailed(#cond, what, __FILE__, __LINE__))
#endif
