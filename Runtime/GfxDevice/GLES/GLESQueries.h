#pragma once
// Where the capability fill and the entry-point loaders get their answers from the driver:
// its strings, integer limits, function addresses and whether a render-target format works.
// The live source asks the current GL context; tests install recorded answers.
#include <cstdint>

class GLESQueries
{
  public:
    virtual ~GLESQueries() = default;
    // glGetString; null when the driver has no answer.
    virtual const char* GetString(uint32_t name) = 0;
    // glGetIntegerv; `out` keeps its value when the driver gives none.
    virtual void GetInteger(uint32_t name, int32_t* out) = 0;
    // The entry point of that name, or null when the context does not offer it.
    virtual void* GetProcAddress(const char* name) = 0;
    // Whether an 8x8 texture of that format completes a framebuffer (the GLES 2.0 device's
    // render-target format probe).
    virtual bool TestRenderFormat(uint32_t internalFormat, uint32_t format, uint32_t type) = 0;
};

// The source in use (the live one unless a test installed another).
GLESQueries& GetGLESQueries();
// Null restores the live source. Also forgets the kept extension string.
void SetGLESQueries(GLESQueries* queries);

// Looks a function up in the running program (dlsym), then through EGL. EGL answers for every
// name, so callers decide from the extension string and the context version whether an entry
// point exists; the live source does exactly that.
void* GetGLProcAddress(const char* name);

// 1 when `name` is a whole word of the GL_EXTENSIONS string; 0 for a null or empty name, a
// name with a space, or when the string is unavailable. The string is fetched once and kept.
bool QueryGLExtension(const char* name);
// The same test on a given list.
bool IsExtensionInList(const char* extensions, const char* name);
// Forget the kept extension string (a new context).
void ResetGLExtensionCache();
// The major version of the current context from GL_VERSION ("OpenGL ES 3.2 ..." gives 3); 0
// when it cannot be read.
int GetGLESContextMajorVersion();
