// Loaded ahead of apitrace's EGL tracer when the replay floor traces the player
// (bench/floor/replay-floor). The tracer keeps the vertex data of a draw whose vertices are in
// client memory only when the draw's indices are in client memory too: it reads them to find
// the vertices used. A draw that takes its indices from an element buffer while its vertices are
// in client memory (the character's draws) is traced without its vertices and replays as
// garbage. This preload keeps a copy of what each element buffer was given and re-issues such a
// draw with the copy's indices in client memory, the element buffer unbound around it (both
// through the tracer, so the trace holds the same state changes); every other call goes through
// unchanged. The state queries go straight to the driver and are not traced.
#include <dlfcn.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace
{
template <class F> F Next(const char* name)
{
    F function = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (!function)
    {
        std::fprintf(stderr, "client-index preload: no %s after the preload\n", name);
        std::abort();
    }
    return function;
}

// The driver's own entry, past the tracer.
template <class F> F Driver(const char* name)
{
    static void* library = dlopen("libGLESv2.so.2", RTLD_LAZY | RTLD_NOLOAD);
    F function = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    return function ? function : Next<F>(name);
}

std::mutex g_Lock;
std::map<GLuint, std::vector<uint8_t>> g_Copies;

GLint ElementBuffer()
{
    static auto getIntegerv = Driver<void (*)(GLenum, GLint*)>("glGetIntegerv");
    GLint bound = 0;
    getIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    return bound;
}

// An enabled attribute reads client memory.
bool ClientVertices()
{
    static auto getIntegerv = Driver<void (*)(GLenum, GLint*)>("glGetIntegerv");
    static auto getAttrib = Driver<void (*)(GLuint, GLenum, GLint*)>("glGetVertexAttribiv");
    GLint count = 0;
    getIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        GLint enabled = 0, buffer = 0;
        getAttrib(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (!enabled)
            continue;
        getAttrib(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        if (buffer == 0)
            return true;
    }
    return false;
}
} // namespace

extern "C" {
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    static auto next = Next<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    if (target == GL_ELEMENT_ARRAY_BUFFER && size >= 0)
    {
        std::lock_guard<std::mutex> hold(g_Lock);
        std::vector<uint8_t>& copy = g_Copies[GLuint(ElementBuffer())];
        copy.assign(size_t(size), 0);
        if (data)
            std::memcpy(copy.data(), data, size_t(size));
    }
    next(target, size, data, usage);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    static auto next = Next<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    if (target == GL_ELEMENT_ARRAY_BUFFER && data && offset >= 0 && size >= 0)
    {
        std::lock_guard<std::mutex> hold(g_Lock);
        std::vector<uint8_t>& copy = g_Copies[GLuint(ElementBuffer())];
        if (copy.size() >= size_t(offset) + size_t(size))
            std::memcpy(copy.data() + offset, data, size_t(size));
    }
    next(target, offset, size, data);
}

void glDeleteBuffers(GLsizei n, const GLuint* buffers)
{
    static auto next = Next<void (*)(GLsizei, const GLuint*)>("glDeleteBuffers");
    {
        std::lock_guard<std::mutex> hold(g_Lock);
        for (GLsizei i = 0; i < n && buffers; ++i)
            g_Copies.erase(buffers[i]);
    }
    next(n, buffers);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static auto next = Next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    static auto bindBuffer = Next<void (*)(GLenum, GLuint)>("glBindBuffer");
    const GLint buffer = ElementBuffer();
    if (buffer != 0 && ClientVertices())
    {
        std::vector<uint8_t> copy;
        {
            std::lock_guard<std::mutex> hold(g_Lock);
            auto found = g_Copies.find(GLuint(buffer));
            if (found != g_Copies.end())
                copy = found->second;
        }
        const size_t offset = reinterpret_cast<uintptr_t>(indices);
        if (offset < copy.size())
        {
            bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            next(mode, count, type, copy.data() + offset);
            bindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(buffer));
            return;
        }
    }
    next(mode, count, type, indices);
}
}
