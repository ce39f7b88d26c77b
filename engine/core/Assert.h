// Programmer errors (a null that cannot be, an index out of range) stop the program where they
// happen. The build defines ZEL_ASSERTS in every configuration but Release, so the optimised
// build the tests run keeps the checks; a Release build (the shipped program) carries none. Bad
// content is a load error, never an assert.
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

#if defined(ZEL_ASSERTS) || !defined(NDEBUG)
#define ZEL_ASSERTS_ENABLED 1
#else
#define ZEL_ASSERTS_ENABLED 0
#endif

#if !ZEL_ASSERTS_ENABLED
#define ZEL_ASSERT(cond, what) ((void)0)
#else
#define ZEL_ASSERT(cond, what) \
    ((cond) ? (void)0 : ::zel::detail::AssertFailed(#cond, what, __FILE__, __LINE__))
#endif
