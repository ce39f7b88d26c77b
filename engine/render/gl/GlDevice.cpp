// GLES 3 calls: buffers, textures, framebuffers, programs, state and draws.
#include "engine/render/gl/GlDevice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/gl/GlApi.h"

namespace zel {
namespace {

// Turns the renderer's device calls into OpenGL ES 3 commands, keeping copies of the current
// program, framebuffer and render state so that repeated requests are skipped. Textures,
// framebuffers and programs use their GL name as the handle, while meshes get ids of their own
// that are looked up in `meshes_`. A draw takes its target, state, program, uniforms and textures
// from earlier calls and binds only the mesh's vertex array itself. Code that changes GL behind
// one of the copies has to mark that copy unknown, or a later call would be skipped wrongly.
GLenum Compare(CompareFunc f) {
    switch (f) {
        case CompareFunc::Never:
            return GL_NEVER;
        case CompareFunc::Less:
            return GL_LESS;
        case CompareFunc::Equal:
            return GL_EQUAL;
        case CompareFunc::LessEqual:
            return GL_LEQUAL;
        case CompareFunc::Greater:
            return GL_GREATER;
        case CompareFunc::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunc::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunc::Always:
            return GL_ALWAYS;
    }
    // Reached only by a value outside the enumerators above.
    return GL_LEQUAL;
}

GLenum Blend(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// The length GL reports includes the terminating null, so the buffer may end in one, and it is
// trimmed below together with trailing newlines. With no log the one-character buffer stays null
// and trims to an empty string.
std::string ShaderLog(GLuint s) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    std::string log(static_cast<size_t>(std::max(n, 1)), '\0');
    glGetShaderInfoLog(s, n, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns the shader name, which the caller must delete, or 0 with `error` filled. On success
// `error` is left as it was.
GLuint Compile(GLenum type, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " stage: " + ShaderLog(s);
        // Deleted only after ShaderLog has read the log from it.
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlDevice::GlDevice() {
    std::string error;
    if (!gl::Load(error)) Log::Error(error);  // Display checks first; tests build devices too
    SetBaseline();
    anisoExt_ = gl::HasExtension("GL_EXT_texture_filter_anisotropic");
    // Without the extension `maxAniso_` keeps its initial 1 and SetSampler sends no anisotropy at
    // all.
    if (anisoExt_) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso_);
    // GLES 3.0 samples float textures but draws into them only with these extensions.
    caps.floatTargets = gl::HasExtension("GL_EXT_color_buffer_float");
    // The full float extension also makes half-float formats drawable, so either one is enough
    // here.
    caps.halfFloatTargets = caps.floatTargets || gl::HasExtension("GL_EXT_color_buffer_half_float");
    GLint maxTexture = 0, maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // A render target may pair a texture with a depth renderbuffer of the same size, so the
    // smaller limit counts: 8192 and 4096 give 4096. If either query yields nothing, the default
    // in `caps` stays.
    if (maxTexture > 0 && maxRenderbuffer > 0)
        caps.maxTextureSize = std::min(maxTexture, maxRenderbuffer);
}

// Frees only what the device tracks itself: mesh objects and the depth renderbuffers made by
// CreateRenderTarget. Textures, framebuffers and programs are released through their own Destroy
// calls. The context must still be current.
GlDevice::~GlDevice() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [fbo, rb] : depthBuffers_) glDeleteRenderbuffers(1, &rb);
}

// glGetString returns null when it fails, and a std::string must not be built from null, hence the
// question marks.
std::string GlDevice::Describe() const {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(v ? v : "?") + " on " + (r ? r : "?");
}

// Records the vertex layout in a vertex array once, so Draw only has to bind that. The buffers
// have no storage until the first UploadMesh.
MeshHandle GlDevice::CreateMesh() {
    MeshBuffers m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // The element buffer binding is part of the vertex array's state, so it must be made while
    // `m.vao` is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    const GLsizei stride = kVertexFloats * sizeof(float);
    // Floats per attribute, for shader locations 0 to 4. They start at floats 0, 3, 6, 10 and 12,
    // that is bytes 0, 12, 24, 40 and 48, and end after 16 floats. Change them together with
    // `kVertexFloats`, which sets the stride here and the byte count in UploadMesh.
    const int sizes[5] = {3, 3, 4, 2, 4};
    size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        // Also captures the buffer now bound to GL_ARRAY_BUFFER, which is why `m.vbo` had to be
        // bound first.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[i]);
    }
    glBindVertexArray(0);
    // Incremented before use, so the first id is 1 and 0 stays free for "no mesh".
    MeshHandle id{++nextMesh_};
    meshes_[id] = m;
    return id;
}

// Replaces the mesh's contents from the start of both buffers. An unknown handle is ignored. Draw
// must later be given the same `index32`, as the index width is not stored.
void GlDevice::UploadMesh(MeshHandle mesh, const float* vertices, size_t vertexCount,
                          const void* indices, size_t indexCount, bool index32) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end()) return;
    MeshBuffers& m = it->second;
    // Makes GL_ELEMENT_ARRAY_BUFFER mean this mesh's index buffer; no separate bind follows for
    // it.
    glBindVertexArray(m.vao);
    size_t vb = vertexCount * kVertexFloats * sizeof(float);
    size_t ib = indexCount * (index32 ? 4 : 2);
    // Unlike the index buffer, this binding is not part of the vertex array and has to be made by
    // hand.
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // Same size or smaller: rewrite in place; larger: grow.
    if (vb > m.vboBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), vertices, GL_DYNAMIC_DRAW);
        // This is the storage size, not the size of the last upload: after uploads of 6400 and
        // then 3200 bytes it is still 6400, so a following 5000 is written in place.
        m.vboBytes = vb;
    } else if (vb) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), vertices);
    }
    if (ib > m.iboBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), indices,
                     GL_DYNAMIC_DRAW);
        m.iboBytes = ib;
    } else if (ib) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), indices);
    }
    glBindVertexArray(0);
}

void GlDevice::DestroyMesh(MeshHandle mesh) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes_.erase(it);
}

// Returns a null handle when the size does not fit. With null `pixels` GL allocates the storage
// and leaves its contents undefined.
TextureHandle GlDevice::CreateTexture(int w, int h, TextureFormat f, const void* pixels) {
    if (!caps.FitsTexture(w, h)) return {};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    switch (f) {
        case TextureFormat::RGBA8:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            break;
        case TextureFormat::RGBA16F:
            // The source is 32-bit floats for this format too; GL converts them to half floats.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, pixels);
            break;
        case TextureFormat::RGBA32F:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, pixels);
            break;
        case TextureFormat::R8:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
            break;
        case TextureFormat::Depth:
            // Depth goes through CreateDepthTexture so that it gets nearest filtering and is
            // entered in `depthTextures_`. The name generated above is given back first, and
            // `pixels` is not used.
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &t);
            return CreateDepthTexture(w, h, 24);
    }
    // GL's default minification filter expects mipmaps. Only level 0 is filled, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return TextureHandle{t};
}

// The settings are stored in the texture object, so they last until the next call for the same
// texture.
void GlDevice::SetSampler(TextureHandle tex, FilterMode filter, WrapMode wrap, int aniso) {
    glBindTexture(GL_TEXTURE_2D, tex.id());
    // No mipmaps are kept, so trilinear samples like bilinear.
    GLint f = filter == FilterMode::Point || depthTextures_.count(tex) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    GLint wr = wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wr);
    // Clamps the request to between 1 and the GPU's limit: with a limit of 8, 16 becomes 8 and 0
    // becomes 1.
    if (anisoExt_)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::min(maxAniso_, static_cast<float>(std::max(1, aniso))));
    glBindTexture(GL_TEXTURE_2D, 0);
}

TextureHandle GlDevice::CreateDepthTexture(int w, int h, int depthBits) {
    if (!caps.FitsTexture(w, h)) return {};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Just two precisions are offered, so a request for 32 bits gets 24.
    if (depthBits <= 16)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
    // Depth textures are not filterable in GLES 3.0: anything but nearest leaves them incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Lets SetSampler recognise the texture and keep it on nearest filtering whatever filter is
    // asked for.
    depthTextures_.insert(TextureHandle{t});
    return TextureHandle{t};
}

// GLES requires both depth buffers to have the same format for this blit, so the two targets
// should be created with the same depth precision. Depth can only be copied with GL_NEAREST.
void GlDevice::CopyDepth(FramebufferHandle srcFbo, FramebufferHandle dstFbo, int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, srcFbo.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dstFbo.id());
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The blit bound other framebuffers than `boundFbo_` says, so the next BindRenderTarget must
    // bind again.
    fboKnown_ = false;
}

void GlDevice::DestroyTexture(TextureHandle tex) {
    // GL may hand the same name out again; a stale entry would force nearest filtering on a later
    // colour texture.
    depthTextures_.erase(tex);
    GLuint t = tex.id();
    glDeleteTextures(1, &t);
}

// Builds a framebuffer from the caller's textures, which stay the caller's to destroy. A
// `depthTex` wins over `depthBits`; with neither there is no depth buffer. On failure it returns a
// null handle and fills `error`.
FramebufferHandle GlDevice::CreateRenderTarget(TextureHandle colorTex, int w, int h, int depthBits,
                                               TextureHandle depthTex, std::string& error) {
    if (!caps.FitsTexture(w, h)) {
        error = "larger than this GPU's limit of " + std::to_string(caps.maxTextureSize) +
                " pixels a side";
        return {};
    }
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    const FramebufferHandle fbo{id};
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    if (colorTex) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex.id(),
                               0);
    } else {
        // Depth only: there is no colour to write or read. The setting belongs to this framebuffer
        // object, so it need not be repeated when binding.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    if (depthTex) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex.id(),
                               0);
    } else if (depthBits > 0) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER,
                              depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
        // Recorded before the completeness check, so DestroyRenderTarget can free the renderbuffer
        // on the failure path as well.
        depthBuffers_[fbo] = rb;
    }
    // Has to be asked while the new framebuffer is still bound.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fboKnown_ = false;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "framebuffer incomplete (status 0x" + [&] {
            char b[16];
            snprintf(b, sizeof b, "%x", status);
            return std::string(b);
        }() + ")";
        DestroyRenderTarget(fbo);
        return {};
    }
    return fbo;
}

void GlDevice::DestroyRenderTarget(FramebufferHandle fbo) {
    auto it = depthBuffers_.find(fbo);
    if (it != depthBuffers_.end()) {
        glDeleteRenderbuffers(1, &it->second);
        depthBuffers_.erase(it);
    }
    GLuint f = fbo.id();
    // GL falls back to the screen when the bound framebuffer is deleted, and may reuse the name. A
    // cache still claiming this binding would make BindRenderTarget skip a needed bind.
    if (boundFbo_ == fbo) fboKnown_ = false;
    glDeleteFramebuffers(1, &f);
}

// A null handle binds the screen. The viewport is set even when the bind is skipped, because the
// size may have changed for the same target.
void GlDevice::BindRenderTarget(FramebufferHandle fbo, int w, int h) {
    if (!fboKnown_ || boundFbo_ != fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.id());
        boundFbo_ = fbo;
        fboKnown_ = true;
    }
    glViewport(0, 0, w, h);
}

// glClear obeys the colour mask, depth mask and scissor, so they are opened first. After a draw
// with `zWrite` off, for instance, a depth clear would otherwise do nothing.
void GlDevice::Clear(bool color, bool depth, const Color& c) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (!bits) return;
    glDisable(GL_SCISSOR_TEST);
    glClear(bits);
    haveState_ = false;  // masks changed
}

// Compiles both stages, links them and lists the active uniforms. On failure it returns a null
// handle with the reason in `error` and leaves `uniforms` untouched, since the list is cleared
// only after a good link.
ProgramHandle GlDevice::CreateProgram(const std::string& vs, const std::string& fs,
                                      std::vector<UniformInfo>& uniforms, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return {};
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        // No program exists yet to take the vertex shader, so it is freed here.
        glDeleteShader(v);
        return {};
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detached, the shader objects (their source, and their compiled form when the driver did
    // not find the program in its cache) are freed now rather than with the program.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    // The link result belongs to the program, so it can still be read after the shaders are gone.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        std::string log(static_cast<size_t>(std::max(n, 1)), '\0');
        glGetProgramInfoLog(p, n, nullptr, log.data());
        error = "link: " + log;
        glDeleteProgram(p);
        return {};
    }
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    uniforms.clear();
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
        UniformInfo u;
        // GL reports an array under the name of its first element, such as "x[0]", with the
        // element count in `size`; a plain uniform has size 1.
        u.name.assign(name, static_cast<size_t>(len));
        u.location = glGetUniformLocation(p, name);
        u.count = size;
        switch (type) {
            case GL_FLOAT:
                u.type = UniformType::Float;
                break;
            case GL_FLOAT_VEC2:
                u.type = UniformType::Vec2;
                break;
            case GL_FLOAT_VEC3:
                u.type = UniformType::Vec3;
                break;
            case GL_FLOAT_VEC4:
                u.type = UniformType::Vec4;
                break;
            case GL_FLOAT_MAT4:
                u.type = UniformType::Mat4;
                break;
            case GL_INT:
                u.type = UniformType::Int;
                break;
            case GL_SAMPLER_2D:
                u.type = UniformType::Sampler2D;
                break;
            default:
                // Kept in the list, but SetUniform ignores this type.
                u.type = UniformType::Other;
                break;
        }
        // Members of uniform blocks and built-in variables have location -1 and cannot be set by
        // location, so they are left out.
        if (u.location >= 0) uniforms.push_back(u);
    }
    return ProgramHandle{p};
}

void GlDevice::DestroyProgram(ProgramHandle program) {
    // GL may give the freed name to the next program. If it were still remembered here, UseProgram
    // would take that new program for the current one and skip it.
    if (program_ == program) program_ = {};
    glDeleteProgram(program.id());
}

// Counts only real switches; asking for the current program again costs nothing.
void GlDevice::UseProgram(ProgramHandle program) {
    if (program_ == program) return;
    glUseProgram(program.id());
    program_ = program;
    ++stats.programSwitches;
}

// Writes to the program in use, so UseProgram has to come first. `count` matters for matrices
// alone, where `v` holds 16 floats for each; the other types send a single value.
void GlDevice::SetUniform(int loc, UniformType type, const float* v, int count) {
    switch (type) {
        case UniformType::Float:
            glUniform1fv(loc, 1, v);
            break;
        case UniformType::Vec2:
            glUniform2fv(loc, 1, v);
            break;
        case UniformType::Vec3:
            glUniform3fv(loc, 1, v);
            break;
        case UniformType::Vec4:
            glUniform4fv(loc, 1, v);
            break;
        case UniformType::Mat4:
            glUniformMatrix4fv(loc, count, GL_FALSE, v);
            break;
        case UniformType::Int:
            // Integers arrive as floats and lose any fraction: 2.9 becomes 2.
            glUniform1i(loc, static_cast<GLint>(v[0]));
            break;
        default:
            break;
    }
}

// The program in use must be the one `location` came from. The unit stays active afterwards, so a
// later CreateTexture or SetSampler binds and then unbinds on that unit; set textures after such
// calls, just before drawing.
void GlDevice::SetTexture(int unit, int location, TextureHandle tex) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, tex.id());
    // The sampler takes the plain unit index, not the GL_TEXTURE0 based value used above.
    glUniform1i(location, unit);
}

void GlDevice::SetRenderState(const RenderState& s, bool invertCulling) {
    // Every field sent to GL below must be compared here; one left out would not take effect when
    // it alone changes.
    if (haveState_ && inverted_ == invertCulling && s.cull == state_.cull &&
        s.zTest == state_.zTest && s.zWrite == state_.zWrite && s.blend == state_.blend &&
        s.srcBlend == state_.srcBlend && s.dstBlend == state_.dstBlend &&
        s.colorMask == state_.colorMask)
        return;
    if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        bool back = s.cull == CullMode::Back;
        // Mirrored geometry reverses its winding, so culling back faces must become culling front
        // faces, and the reverse.
        if (invertCulling) back = !back;
        glCullFace(back ? GL_BACK : GL_FRONT);
    }
    // GL writes depth only while the depth test is enabled. `Always` with `zWrite` on therefore
    // keeps the test enabled, and it is turned off only when nothing would be tested or written.
    if (s.zTest == CompareFunc::Always && !s.zWrite) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(s.zTest));
    }
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(Blend(s.srcBlend), Blend(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes colour and leaves alpha
    // alone.
    glColorMask(s.colorMask & 1, (s.colorMask >> 1) & 1, (s.colorMask >> 2) & 1,
                (s.colorMask >> 3) & 1);
    state_ = s;
    inverted_ = invertCulling;
    haveState_ = true;
}

// `firstIndex` counts indices, while GL wants a byte offset: index 6 is byte 12 with 16-bit
// indices and byte 24 with 32-bit ones. An unknown mesh draws nothing and is not counted.
void GlDevice::Draw(MeshHandle mesh, size_t firstIndex, size_t indexCount, bool index32,
                    MeshTopology topology) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end()) return;
    glBindVertexArray(it->second.vao);
    glDrawElements(topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES,
                   static_cast<GLsizei>(indexCount), index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndex * (index32 ? 4 : 2)));
    // Unbound so that a later element buffer bind cannot change this mesh's vertex array.
    glBindVertexArray(0);
    ++stats.drawCalls;
}

// Reads from the bound framebuffer, with rows starting at the bottom as GL has them. `out` must
// hold w * h * 4 values, floats or bytes according to `asFloat`.
bool GlDevice::ReadPixels(int x, int y, int w, int h, bool asFloat, void* out) {
    // Drops errors left by earlier calls, so the checks below speak of this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // When the screen is known to be bound the float attempt is skipped; with an unknown binding
    // it is still tried.
    if (asFloat && !(fboKnown_ && !boundFbo_)) {
        // A probe: its error is the answer, not a fault.
        gl::Unchecked(glReadPixels)(x, y, w, h, GL_RGBA, GL_FLOAT, out);
        if (glGetError() == GL_NO_ERROR) return true;
        // An RGBA8 target (the screen, or a fallback from float formats) reads only as bytes.
    }
    if (asFloat) {
        // Reads bytes and scales them to 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
        std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        float* f = static_cast<float*>(out);
        for (size_t i = 0; i < bytes.size(); ++i) f[i] = bytes[i] / 255.0f;
        return glGetError() == GL_NO_ERROR;
    }
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

// Whether or not the blit works, the destination ends up bound with its viewport set, so the
// caller can draw into it at once. The early return below changes no binding.
bool GlDevice::CopyRenderTarget(FramebufferHandle srcFbo, FramebufferHandle dstFbo, int w, int h) {
    if (!srcFbo || srcFbo == dstFbo) return false;  // none as the destination: the screen
    glBindFramebuffer(GL_READ_FRAMEBUFFER, srcFbo.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dstFbo.id());
    // A multisampled screen refuses the copy; the error tells the caller to draw instead.
    gl::Unchecked(glBlitFramebuffer)(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const bool copied = glGetError() == GL_NO_ERROR;  // read now: the next call is checked
    // Both bindings back on the destination, which stays the target.
    glBindFramebuffer(GL_FRAMEBUFFER, dstFbo.id());
    // The binding is known exactly here, so the cache is updated rather than marked unknown as in
    // CopyDepth.
    boundFbo_ = dstFbo;
    fboKnown_ = true;
    glViewport(0, 0, w, h);
    return copied;
}

void GlDevice::Flush() {
    // Waits until the GPU has finished the work sent so far, where glFlush would only submit it.
    glFinish();
}

void GlDevice::SetBaseline() {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows are taken as tightly packed. An R8 texture 3 pixels wide has 3-byte rows, which GL's
    // default alignment of 4 would read as 4 bytes each.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFrontFace(GL_CW);  // our front faces are clockwise on screen
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
    program_ = {};
    glUseProgram(0);
    fboKnown_ = false;
    // With the copies marked unknown, the next BindRenderTarget and SetRenderState send
    // everything.
    haveState_ = false;
}

}  // namespace zel
