// OpenGL ES 3 entry points, looked up once through SDL when the first context exists, and called
// through plain pointers (a lookup per call site on first use costs a library probe each).
// Code in namespace zel calls them by their usual names; add a name to the list to use it.
// Debug builds (no NDEBUG) check glGetError after every call made through a name and log the
// call and its site once per site; release builds call the plain pointers.
#pragma once

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0  // the names below are ours, not the library's symbols
#endif
#include <GLES3/gl3.h>
// The extensions' header builds on the core one above.
#include <GLES2/gl2ext.h>

#include <string>
#include <type_traits>

#ifndef ZEL_GL_CHECKS
#ifdef NDEBUG
#define ZEL_GL_CHECKS 0
#else
#define ZEL_GL_CHECKS 1
#endif
#endif

// clang-format off
#define ZEL_GL_FUNCTIONS(X) \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture) \
    X(PFNGLATTACHSHADERPROC, glAttachShader) \
    X(PFNGLBINDBUFFERPROC, glBindBuffer) \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) \
    X(PFNGLBINDTEXTUREPROC, glBindTexture) \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
    X(PFNGLBLENDFUNCPROC, glBlendFunc) \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate) \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer) \
    X(PFNGLBUFFERDATAPROC, glBufferData) \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
    X(PFNGLCLEARPROC, glClear) \
    X(PFNGLCLEARCOLORPROC, glClearColor) \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync) \
    X(PFNGLCOLORMASKPROC, glColorMask) \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) \
    X(PFNGLCREATESHADERPROC, glCreateShader) \
    X(PFNGLCULLFACEPROC, glCullFace) \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers) \
    X(PFNGLDELETESHADERPROC, glDeleteShader) \
    X(PFNGLDELETESYNCPROC, glDeleteSync) \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures) \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc) \
    X(PFNGLDEPTHMASKPROC, glDepthMask) \
    X(PFNGLDETACHSHADERPROC, glDetachShader) \
    X(PFNGLDISABLEPROC, glDisable) \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays) \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers) \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements) \
    X(PFNGLENABLEPROC, glEnable) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLFENCESYNCPROC, glFenceSync) \
    X(PFNGLFINISHPROC, glFinish) \
    X(PFNGLFLUSHPROC, glFlush) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
    X(PFNGLFRONTFACEPROC, glFrontFace) \
    X(PFNGLGENBUFFERSPROC, glGenBuffers) \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
    X(PFNGLGENTEXTURESPROC, glGenTextures) \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform) \
    X(PFNGLGETBOOLEANVPROC, glGetBooleanv) \
    X(PFNGLGETFLOATVPROC, glGetFloatv) \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv) \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv) \
    X(PFNGLGETSTRINGPROC, glGetString) \
    X(PFNGLGETSTRINGIPROC, glGetStringi) \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
    X(PFNGLISENABLEDPROC, glIsEnabled) \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei) \
    X(PFNGLREADBUFFERPROC, glReadBuffer) \
    X(PFNGLREADPIXELSPROC, glReadPixels) \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage) \
    X(PFNGLSHADERSOURCEPROC, glShaderSource) \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D) \
    X(PFNGLTEXPARAMETERFPROC, glTexParameterf) \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri) \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv) \
    X(PFNGLUNIFORM1IPROC, glUniform1i) \
    X(PFNGLUNIFORM2FPROC, glUniform2f) \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv) \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv) \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv) \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) \
    X(PFNGLUSEPROGRAMPROC, glUseProgram) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) \
    X(PFNGLVIEWPORTPROC, glViewport)

// clang-format on

namespace zel {
namespace gl {

#if ZEL_GL_CHECKS
// Reads the error flags after `call` from `file`:`line`; the first error at a site is logged.
// The flags read stay pending for glGetError, so code that asks for errors sees them as before.
void CheckAfter(const char* call, const char* file, int line);

// An entry point that checks after each call. The parameters are the entry point's own, so
// arguments convert exactly as they would for the plain pointer; the call site comes last.
template <class Fn>
class Checked;
template <class R, class... A>
class Checked<R(GL_APIENTRYP)(A...)> {
public:
    using Pointer = R(GL_APIENTRYP)(A...);
    explicit constexpr Checked(const char* name) : name_(name) {}
    R operator()(A... a, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
        if constexpr (std::is_void_v<R>) {
            fn(a...);
            CheckAfter(name_, file, line);
        } else {
            R r = fn(a...);
            CheckAfter(name_, file, line);
            return r;
        }
    }
    Pointer fn = nullptr;

private:
    const char* name_;
};

// glGetError: first the flags a check has read and kept, then the context's own.
struct ErrorQuery {
    PFNGLGETERRORPROC fn = nullptr;
    GLenum operator()() const;
};

// Where Load puts an entry point's address.
template <class Fn>
Fn& Slot(Checked<Fn>& f) {
    return f.fn;
}
inline PFNGLGETERRORPROC& Slot(ErrorQuery& f) {
    return f.fn;
}
// The plain entry point, for calls whose error is expected and read by the caller (probes).
template <class Fn>
Fn Unchecked(const Checked<Fn>& f) {
    return f.fn;
}
#else
// Where Load puts an entry point's address.
template <class Fn>
Fn& Slot(Fn& f) {
    return f;
}
template <class Fn>
Fn Unchecked(Fn f) {
    return f;
}
#endif

}  // namespace gl

#if ZEL_GL_CHECKS
#define ZEL_GL_DECLARE(type, name) extern gl::Checked<type> name;
extern gl::ErrorQuery glGetError;
#else
#define ZEL_GL_DECLARE(type, name) extern type name;
extern PFNGLGETERRORPROC glGetError;
#endif
ZEL_GL_FUNCTIONS(ZEL_GL_DECLARE)
#undef ZEL_GL_DECLARE

namespace gl {
// Looks every entry point up (once per process; a current context is needed the first time).
// False with the first missing name.
bool Load(std::string& error);
// Whether the current context lists `name` among its extensions.
bool HasExtension(const char* name);
}  // namespace gl

}  // namespace zel
