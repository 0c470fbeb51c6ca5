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

// The extension an extension entry point comes with; null for names this table does not know.
const char* RequiredExtension(const char* name)
{
    static const struct
    {
        const char* name;
        const char* extension;
    } kTable[] = {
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
    for (const auto& entry : kTable)
        if (std::strcmp(entry.name, name) == 0)
            return entry.extension;
    return nullptr;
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
    void* GetProcAddress(const char* name) override
    {
        if (!name || !*name)
            return nullptr;
        if (HasVendorSuffix(name))
        {
            const char* extension = RequiredExtension(name);
            if (extension && !QueryGLExtension(extension))
                return nullptr;
        }
        else if (GetGLESContextMajorVersion() < 3)
            return nullptr; // names without a suffix that we look up are 3.0 core functions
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
