#include "Runtime/GfxDevice/GLES/GLESQueries.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES20/RenderFormatProbe.h"

namespace
{
const char* g_Extensions = nullptr;
bool g_ExtensionsFetched = false;

// The extensions that define an extension entry point this engine looks up. Both mapping
// extensions unmap with the OES name.
const struct
{
    const char* name;
    const char* extension;
} kExtensionEntryPoints[] = {
    {"glGenQueriesEXT", "GL_EXT_occlusion_query_boolean"},
    {"glDeleteQueriesEXT", "GL_EXT_occlusion_query_boolean"},
    {"glBeginQueryEXT", "GL_EXT_occlusion_query_boolean"},
    {"glEndQueryEXT", "GL_EXT_occlusion_query_boolean"},
    {"glGetQueryObjectuivEXT", "GL_EXT_occlusion_query_boolean"},
    {"glQueryCounterEXT", "GL_EXT_disjoint_timer_query"},
    {"glGetQueryObjectui64vEXT", "GL_EXT_disjoint_timer_query"},
    {"glGetProgramBinaryOES", "GL_OES_get_program_binary"},
    {"glProgramBinaryOES", "GL_OES_get_program_binary"},
    {"glMapBufferOES", "GL_OES_mapbuffer"},
    {"glUnmapBufferOES", "GL_OES_mapbuffer"},
    {"glUnmapBufferOES", "GL_EXT_map_buffer_range"},
    {"glMapBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {"glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {"glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer"},
    {"glDrawBuffersNV", "GL_NV_draw_buffers"},
    {"glPushGroupMarkerEXT", "GL_EXT_debug_marker"},
    {"glPopGroupMarkerEXT", "GL_EXT_debug_marker"},
    {"glAlphaFuncQCOM", "GL_QCOM_alpha_test"},
    {"glDebugMessageControlKHR", "GL_KHR_debug"},
    {"glDebugMessageCallbackKHR", "GL_KHR_debug"},
    {"glRenderbufferStorageMultisampleAPPLE", "GL_APPLE_framebuffer_multisample"},
    {"glResolveMultisampleFramebufferAPPLE", "GL_APPLE_framebuffer_multisample"},
    {"glRenderbufferStorageMultisampleIMG", "GL_IMG_multisampled_render_to_texture"},
    {"glFramebufferTexture2DMultisampleIMG", "GL_IMG_multisampled_render_to_texture"},
    {"glRenderbufferStorageMultisampleEXT", "GL_EXT_multisampled_render_to_texture"},
    {"glFramebufferTexture2DMultisampleEXT", "GL_EXT_multisampled_render_to_texture"},
};

// Whether an extension that defines the entry point is in the context's extension list; false
// for a name no extension above defines.
bool IsExtensionEntryPointOffered(const char* name)
{
    for (const auto& entry : kExtensionEntryPoints)
        if (std::strcmp(entry.name, name) == 0 && QueryGLExtension(entry.extension))
            return true;
    return false;
}

bool HasVendorSuffix(const char* name)
{
    static const char* const kSuffixes[] = {"KHR", "OES", "EXT", "NV", "APPLE", "IMG", "QCOM", "ARB"};
    const size_t length = std::strlen(name);
    for (const char* suffix : kSuffixes)
    {
        const size_t s = std::strlen(suffix);
        if (length > s && std::strcmp(name + length - s, suffix) == 0)
            return true;
    }
    return false;
}

class LiveGLESQueries : public GLESQueries
{
  public:
    const char* GetString(uint32_t name) override
    {
        const GLubyte* text = glGetString(name);
        CheckGLESError(__FILE__, __LINE__);
        return reinterpret_cast<const char*>(text);
    }
    void GetInteger(uint32_t name, int32_t* out) override
    {
        GLint value = *out;
        glGetIntegerv(name, &value);
        if (glGetError() == GL_NO_ERROR)
            *out = value;
    }
    // A gate in front of the look-up, which the look-up alone cannot be here: EGL hands out a
    // do-nothing stub for every name, so a pointer proves nothing, and a stub taken for a real
    // function would set capabilities that then misdraw (a buffer never unmapped, a query that
    // never answers). An extension name is answered only when an extension that defines it is
    // in the context's list; a core name only on a 3.0 context, because on 2.0 the library
    // still exports the 3.0 functions and calling them there is undefined (Mesa's
    // glMapBufferRange returns a wild pointer).
    void* GetProcAddress(const char* name) override
    {
        if (!name || !*name)
            return nullptr;
        if (HasVendorSuffix(name) ? !IsExtensionEntryPointOffered(name) : GetGLESContextMajorVersion() < 3)
            return nullptr;
        return GetGLProcAddress(name);
    }
    bool TestRenderFormat(uint32_t internalFormat, uint32_t format, uint32_t type) override
    {
        RenderFormatProbe probe;
        return probe.Test(internalFormat, format, type);
    }
};

LiveGLESQueries g_LiveQueries;
GLESQueries* g_Queries = &g_LiveQueries;
} // namespace

GLESQueries& GetGLESQueries()
{
    return *g_Queries;
}

void SetGLESQueries(GLESQueries* queries)
{
    g_Queries = queries ? queries : &g_LiveQueries;
    ResetGLExtensionCache();
}

void* GetGLProcAddress(const char* name)
{
    static void* program = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { program = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY); });
    if (!name)
        return nullptr;
    void* function = program ? dlsym(program, name) : nullptr;
    // Mesa's libraries export only the core functions, so a look-up in the program alone finds
    // no extension function; EGL's look-up finds them (and answers every other name too, which
    // the live query source's gate sorts out).
    if (!function)
        function = reinterpret_cast<void*>(eglGetProcAddress(name));
    return function;
}

bool IsExtensionInList(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name || std::strchr(name, ' '))
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
    {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool QueryGLExtension(const char* name)
{
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    if (!g_ExtensionsFetched)
    {
        g_Extensions = GetGLESQueries().GetString(GL_EXTENSIONS);
        g_ExtensionsFetched = true;
    }
    return IsExtensionInList(g_Extensions, name);
}

void ResetGLExtensionCache()
{
    g_Extensions = nullptr;
    g_ExtensionsFetched = false;
}

int GetGLESContextMajorVersion()
{
    const char* version = GetGLESQueries().GetString(GL_VERSION);
    if (!version || std::strncmp(version, "OpenGL ES ", 10) != 0)
        return 0;
    return std::atoi(version + 10);
}
