// The GLES entry points, their one-time lookup, and (debug builds) the check after each call.
#include "engine/render/gl/GlApi.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#if ZEL_GL_CHECKS
#include <algorithm>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#endif

namespace zel {

#if ZEL_GL_CHECKS
// Defines the GL entry points from the shared name list, each empty until Load fills it through
// SDL, so Load must succeed before any GL call. In checking builds every call through a listed
// name ends in CheckAfter, which drains the context's error flags, logs a site once and parks the
// flags in a shared, locked list. ErrorQuery then hands those back, so code calling glGetError
// itself still sees them.
#define ZEL_GL_DEFINE(type, name) gl::Checked<type> name{#name};
gl::ErrorQuery glGetError;
#else
#define ZEL_GL_DEFINE(type, name) type name = nullptr;
PFNGLGETERRORPROC glGetError = nullptr;
#endif
ZEL_GL_FUNCTIONS(ZEL_GL_DEFINE)
#undef ZEL_GL_DEFINE

namespace gl {

#if ZEL_GL_CHECKS
namespace {

std::string ErrorName(GLenum e) {
    switch (e) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
    }
    // Other codes are shown in hex; 0x, eight digits and the terminator need 11 of the 16 bytes.
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", e);
    return b;
}

// Sites are named from the source tree's root: this file's own path gives it.
std::string_view FromRoot(std::string_view file) {
    constexpr std::string_view self = __FILE__, tail = "engine/render/gl/GlApi.cpp";
    if (self.size() >= tail.size() && self.substr(self.size() - tail.size()) == tail) {
        const std::string_view root = self.substr(0, self.size() - tail.size());
        if (file.substr(0, root.size()) == root) file.remove_prefix(root.size());
    }
    return file;
}

struct CheckState {
    std::mutex mutex;
    std::vector<GLenum> pending;  // read by a check, not yet by glGetError
    std::set<std::pair<std::string, int>> reported;
};
CheckState& State() {
    static auto* s = new CheckState();  // never destroyed: GL calls may come during exit
    return *s;
}

}  // namespace

void CheckAfter(const char* call, const char* file, int line) {
    GLenum e = glGetError.fn();
    if (e == GL_NO_ERROR) return;
    CheckState& s = State();
    std::string message;
    {
        std::lock_guard lock(s.mutex);
        // Several flags may be set, so reading goes on until none is left. It uses the raw pointer
        // because ErrorQuery would lock this same mutex again.
        for (; e != GL_NO_ERROR; e = glGetError.fn()) {
            if (std::find(s.pending.begin(), s.pending.end(), e) == s.pending.end())
                s.pending.push_back(e);
            // Later flags from the same call are parked but not logged.
            if (!message.empty()) continue;
            if (!s.reported.emplace(std::string(FromRoot(file)), line).second) continue;
            message = std::string(call) + " at " + std::string(FromRoot(file)) + ":" +
                      std::to_string(line) + ": " + ErrorName(e);
        }
    }
    // Logged after the lock is released, so GL calls made while logging could not block on it.
    if (!message.empty()) Log::Error("GL error: " + message);
}

GLenum ErrorQuery::operator()() const {
    CheckState& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Parked flags come out one per call, oldest first, before the context is asked.
        if (!s.pending.empty()) {
            GLenum e = s.pending.front();
            s.pending.erase(s.pending.begin());
            return e;
        }
    }
    return fn();
}
#endif

bool Load(std::string& error) {
    // Set only once every name is found, so a failed Load starts over on the next call.
    static bool loaded = false;
    if (loaded) return true;
#define ZEL_GL_LOAD(type, name)                                        \
    Slot(name) = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!Slot(name)) {                                                 \
        error = "the OpenGL ES library has no " #name;                 \
        return false;                                                  \
    }
    // Loaded separately because glGetError is not in the list.
    ZEL_GL_LOAD(PFNGLGETERRORPROC, glGetError)
    ZEL_GL_FUNCTIONS(ZEL_GL_LOAD)
#undef ZEL_GL_LOAD
    loaded = true;
    return true;
}

bool HasExtension(const char* name) {
    // Starting at 0 makes the loop find nothing if the query writes no count.
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (e && std::strcmp(reinterpret_cast<const char*>(e), name) == 0) return true;
    }
    return false;
}

}  // namespace gl
}  // namespace zel
