// The GLES entry points and their one-time lookup.
#include "engine/render/gl/GlApi.h"

#include <SDL.h>

#include <cstring>

namespace zel {

#define ZEL_GL_DEFINE(type, name) type name = nullptr;
ZEL_GL_FUNCTIONS(ZEL_GL_DEFINE)
#undef ZEL_GL_DEFINE

namespace gl {

bool Load(std::string& error) {
    static bool loaded = false;
    if (loaded) return true;
#define ZEL_GL_LOAD(type, name)                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!name) {                                                 \
        error = "the OpenGL ES library has no " #name;           \
        return false;                                            \
    }
    ZEL_GL_FUNCTIONS(ZEL_GL_LOAD)
#undef ZEL_GL_LOAD
    loaded = true;
    return true;
}

bool HasExtension(const char* name) {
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
