#pragma once
// Optional GL functions, reached through a table instead of linked directly, so that one build
// runs on 2.0 contexts with or without the extensions and on 3.0 contexts. A member is null when
// the function is absent; callers test the capability flag built on it, never the pointer.
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

struct GLESCapabilities;
struct GraphicsCapabilities;

struct GLExtensionEntryPoints
{
    // Group markers, alpha test, timer queries, debug output.
    void(GL_APIENTRY* glPushGroupMarkerEXT)(GLsizei length, const GLchar* marker) = nullptr;
    void(GL_APIENTRY* glPopGroupMarkerEXT)() = nullptr;
    void(GL_APIENTRY* glAlphaFuncQCOM)(GLenum func, GLclampf ref) = nullptr;
    void(GL_APIENTRY* glQueryCounter)(GLuint id, GLenum target) = nullptr;
    void(GL_APIENTRY* glGetQueryObjectui64v)(GLuint id, GLenum pname, GLuint64* params) = nullptr;
    void(GL_APIENTRY* glDebugMessageControl)(GLenum source, GLenum type, GLenum severity, GLsizei count,
                                             const GLuint* ids, GLboolean enabled) = nullptr;
    void(GL_APIENTRY* glDebugMessageCallback)(GLDEBUGPROCKHR callback, const void* userParam) = nullptr;
    // Queries.
    void(GL_APIENTRY* glGenQueries)(GLsizei n, GLuint* ids) = nullptr;
    void(GL_APIENTRY* glDeleteQueries)(GLsizei n, const GLuint* ids) = nullptr;
    void(GL_APIENTRY* glBeginQuery)(GLenum target, GLuint id) = nullptr;
    void(GL_APIENTRY* glEndQuery)(GLenum target) = nullptr;
    void(GL_APIENTRY* glGetQueryObjectuiv)(GLuint id, GLenum pname, GLuint* params) = nullptr;
    // Program binaries.
    void(GL_APIENTRY* glGetProgramBinary)(GLuint program, GLsizei bufSize, GLsizei* length,
                                          GLenum* binaryFormat, void* binary) = nullptr;
    void(GL_APIENTRY* glProgramBinary)(GLuint program, GLenum binaryFormat, const void* binary,
                                       GLint length) = nullptr;
    // Uniform blocks.
    void(GL_APIENTRY* glGetActiveUniformBlockiv)(GLuint program, GLuint index, GLenum pname,
                                                 GLint* params) = nullptr;
    void(GL_APIENTRY* glGetActiveUniformBlockName)(GLuint program, GLuint index, GLsizei bufSize,
                                                   GLsizei* length, GLchar* name) = nullptr;
    void(GL_APIENTRY* glUniformBlockBinding)(GLuint program, GLuint index, GLuint binding) = nullptr;
    void(GL_APIENTRY* glGetActiveUniformsiv)(GLuint program, GLsizei count, const GLuint* indices,
                                             GLenum pname, GLint* params) = nullptr;
    void(GL_APIENTRY* glBindBufferBase)(GLenum target, GLuint index, GLuint buffer) = nullptr;
    // Buffer mapping.
    void*(GL_APIENTRY* glMapBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length,
                                         GLbitfield access) = nullptr;
    void(GL_APIENTRY* glFlushMappedBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length) = nullptr;
    GLboolean(GL_APIENTRY* glUnmapBuffer)(GLenum target) = nullptr;
    // Multisampling.
    void(GL_APIENTRY* glRenderbufferStorageMultisample)(GLenum target, GLsizei samples, GLenum internalformat,
                                                        GLsizei width, GLsizei height) = nullptr;
    void(GL_APIENTRY* glResolveMultisampleFramebufferAPPLE)() = nullptr;
    void(GL_APIENTRY* glFramebufferTexture2DMultisample)(GLenum target, GLenum attachment, GLenum textarget,
                                                         GLuint texture, GLint level,
                                                         GLsizei samples) = nullptr;
};

// The active table (set by the loader that ran last); never null.
GLExtensionEntryPoints& GetGLExtensionEntryPoints();
// The three entry points the 2.0 loader sets outside the table.
extern void(GL_APIENTRY* gGlDiscardFramebufferEXT)(GLenum target, GLsizei count, const GLenum* attachments);
extern void*(GL_APIENTRY* gGlMapBufferOES)(GLenum target, GLenum access);
extern void(GL_APIENTRY* gGlDrawBuffersNV)(GLsizei n, const GLenum* bufs);

// Fills group markers, alpha test, timer queries and debug output into `table`.
void LoadGLDebugAndQueryEntryPoints(GLExtensionEntryPoints& table);
void LoadGLESEntryPoints();
void LoadGLES3EntryPoints();
void DetectGLESMultisampleSupport(bool& apple, bool& renderToTexture, uint32_t& queryEnum);
// The common first steps of the 2.0 and 3.0 capability fills.
void InitGLESCommonCaps(GraphicsCapabilities& caps);
void InitGLES3CommonCaps(GraphicsCapabilities& caps);
