/*
 * Looks up GL functions by name and keeps them in two tables, one for 2.0 and one for 3.0
 * contexts, with a pointer to the table loaded last. The common set-ups depend on their order:
 * drop the kept extension string, load the table, settle multisampling, let QueryGLInfo read the
 * driver, and then derive flags from its results. Callers reach the functions through
 * GetGLExtensionEntryPoints, apart from three 2.0 extension functions held in globals.
 */
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"

#include <string>

#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES/ShaderBinaryCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

// These three are resolved by LoadGLESEntryPoints only; loading the 3.0 table leaves them as they
// were. Null means the look-up failed, so test before calling.
void(GL_APIENTRY* gGlDiscardFramebufferEXT)(GLenum, GLsizei, const GLenum*) = nullptr;
void*(GL_APIENTRY* gGlMapBufferOES)(GLenum, GLenum) = nullptr;
void(GL_APIENTRY* gGlDrawBuffersNV)(GLsizei, const GLenum*) = nullptr;

namespace
{
GLExtensionEntryPoints g_GLES20EntryPoints;
GLExtensionEntryPoints g_GLES3EntryPoints;
// Starts at the 2.0 table, so GetGLExtensionEntryPoints has a valid object to return even before a
// load.
GLExtensionEntryPoints* g_ActiveEntryPoints = &g_GLES20EntryPoints;

// The pointer type is deduced from the slot, so the cast always matches it. A failed look-up
// overwrites the slot with null.
template <class Function> void Resolve(Function& slot, const char* name)
{
    slot = reinterpret_cast<Function>(GetGLESQueries().GetProcAddress(name));
}

// The first name that resolves of the core name and the names with the suffixes KHR, OES, EXT
// and NV, in that order. On a 2.0 context the live look-up answers no core name (those are the
// 3.0 functions, whose calls are undefined there), so the extension names serve.
template <class Function> void ResolveFirst(Function& slot, const char* core)
{
    // The empty suffix tries the core name first. For "glGenQueries" the next names are
    // "glGenQueriesKHR" and "glGenQueriesOES"; if none of the five resolves, the slot ends up
    // null.
    for (const char* suffix : {"", "KHR", "OES", "EXT", "NV"})
    {
        Resolve(slot, (std::string(core) + suffix).c_str());
        if (slot)
            return;
    }
}
} // namespace

// A reference kept across a load of the other version still names the old table, so fetch it again
// after a context change.
GLExtensionEntryPoints& GetGLExtensionEntryPoints()
{
    return *g_ActiveEntryPoints;
}

// Shared by both loaders, since these functions come from extensions on either version. For the
// timer queries the NV name is tried only when the EXT name is missing.
void LoadGLDebugAndQueryEntryPoints(GLExtensionEntryPoints& t)
{
    Resolve(t.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    Resolve(t.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    Resolve(t.glAlphaFuncQCOM, "glAlphaFuncQCOM");
    Resolve(t.glQueryCounter, "glQueryCounterEXT");
    if (!t.glQueryCounter)
        Resolve(t.glQueryCounter, "glQueryCounterNV");
    Resolve(t.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    if (!t.glGetQueryObjectui64v)
        Resolve(t.glGetQueryObjectui64v, "glGetQueryObjectui64vNV");
    Resolve(t.glDebugMessageControl, "glDebugMessageControlKHR");
    Resolve(t.glDebugMessageCallback, "glDebugMessageCallbackKHR");
    // The unsuffixed names are tried only when both KHR names fail, so the two functions are never
    // taken from different naming families.
    if (!t.glDebugMessageControl && !t.glDebugMessageCallback)
    {
        Resolve(t.glDebugMessageControl, "glDebugMessageControl");
        Resolve(t.glDebugMessageCallback, "glDebugMessageCallback");
    }
}

void LoadGLESEntryPoints()
{
    GLExtensionEntryPoints& t = g_GLES20EntryPoints;
    // Clears pointers left from an earlier context, including the multisample ones, which is why
    // DetectGLESMultisampleSupport has to run after this.
    t = GLExtensionEntryPoints();
    LoadGLDebugAndQueryEntryPoints(t);
    ResolveFirst(t.glGenQueries, "glGenQueries");
    ResolveFirst(t.glDeleteQueries, "glDeleteQueries");
    ResolveFirst(t.glBeginQuery, "glBeginQuery");
    ResolveFirst(t.glEndQuery, "glEndQuery");
    ResolveFirst(t.glGetQueryObjectuiv, "glGetQueryObjectuiv");
    // Looked up by the OES name alone, matching the GL_OES_get_program_binary test in
    // InitGLESCommonCaps.
    Resolve(t.glGetProgramBinary, "glGetProgramBinaryOES");
    Resolve(t.glProgramBinary, "glProgramBinaryOES");
    ResolveFirst(t.glMapBufferRange, "glMapBufferRange");
    ResolveFirst(t.glFlushMappedBufferRange, "glFlushMappedBufferRange");
    ResolveFirst(t.glUnmapBuffer, "glUnmapBuffer");
    Resolve(gGlDiscardFramebufferEXT, "glDiscardFramebufferEXT");
    Resolve(gGlMapBufferOES, "glMapBufferOES");
    Resolve(gGlDrawBuffersNV, "glDrawBuffersNV");
    g_ActiveEntryPoints = &t;
}

// Uses plain core names, because OpenGL ES 3.0 itself defines these functions. The uniform-block
// functions are loaded only here.
void LoadGLES3EntryPoints()
{
    GLExtensionEntryPoints& t = g_GLES3EntryPoints;
    t = GLExtensionEntryPoints();
    LoadGLDebugAndQueryEntryPoints(t);
    Resolve(t.glGenQueries, "glGenQueries");
    Resolve(t.glDeleteQueries, "glDeleteQueries");
    Resolve(t.glBeginQuery, "glBeginQuery");
    Resolve(t.glEndQuery, "glEndQuery");
    Resolve(t.glGetQueryObjectuiv, "glGetQueryObjectuiv");
    Resolve(t.glGetProgramBinary, "glGetProgramBinary");
    Resolve(t.glProgramBinary, "glProgramBinary");
    Resolve(t.glGetActiveUniformBlockiv, "glGetActiveUniformBlockiv");
    Resolve(t.glGetActiveUniformBlockName, "glGetActiveUniformBlockName");
    Resolve(t.glUniformBlockBinding, "glUniformBlockBinding");
    Resolve(t.glGetActiveUniformsiv, "glGetActiveUniformsiv");
    Resolve(t.glBindBufferBase, "glBindBufferBase");
    Resolve(t.glMapBufferRange, "glMapBufferRange");
    Resolve(t.glFlushMappedBufferRange, "glFlushMappedBufferRange");
    Resolve(t.glUnmapBuffer, "glUnmapBuffer");
    Resolve(t.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    g_ActiveEntryPoints = &t;
}

// Writes to the 2.0 table whichever table is active. With no usable extension queryEnum is left
// untouched, and QueryGLInfo replaces a 0 there with its default.
void DetectGLESMultisampleSupport(bool& apple, bool& renderToTexture, uint32_t& queryEnum)
{
    GLExtensionEntryPoints& t = g_GLES20EntryPoints;
    apple = renderToTexture = false;
    if (QueryGLExtension("GL_APPLE_framebuffer_multisample"))
    {
        Resolve(t.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
        Resolve(t.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
        if (t.glRenderbufferStorageMultisample && t.glResolveMultisampleFramebufferAPPLE)
        {
            apple = true;
            queryEnum = 0x8D57; // GL_MAX_SAMPLES_APPLE
        }
        else
        {
            // One function without the other is useless, so a half-resolved pair is cleared and
            // the extension counts as absent.
            t.glRenderbufferStorageMultisample = nullptr;
            t.glResolveMultisampleFramebufferAPPLE = nullptr;
        }
    }
    // IMG wins when both extensions are listed. The same flag picks both function names and the
    // enum, so the two variants are not mixed.
    const bool img = QueryGLExtension("GL_IMG_multisampled_render_to_texture");
    if (img || QueryGLExtension("GL_EXT_multisampled_render_to_texture"))
    {
        Resolve(t.glRenderbufferStorageMultisample,
                img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        Resolve(t.glFramebufferTexture2DMultisample,
                img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        if (t.glRenderbufferStorageMultisample && t.glFramebufferTexture2DMultisample)
        {
            renderToTexture = true;
            queryEnum = img ? 0x9135 : 0x8D57; // GL_MAX_SAMPLES_IMG, GL_MAX_SAMPLES_EXT
        }
        else
        {
            t.glRenderbufferStorageMultisample = nullptr;
            t.glFramebufferTexture2DMultisample = nullptr;
        }
    }
}

void InitGLESCommonCaps(GraphicsCapabilities& caps)
{
    // A kept extension string belonged to an earlier context; reading it now could read freed memory.
    ResetGLExtensionCache();
    LoadGLESEntryPoints();
    // Has to precede QueryGLInfo, which queries the sample limit with the enum chosen here, and
    // only if hasMultisample is already set.
    DetectGLESMultisampleSupport(caps.gles.hasAppleMultisample, caps.gles.hasMultisampledRenderToTexture,
                                 caps.gles.maxSamplesQuery);
    // Only render-to-texture multisampling resolves implicitly; the APPLE variant needs an
    // explicit resolve call.
    caps.hasMultisampleAutoResolve = caps.gles.hasMultisampledRenderToTexture;
    caps.hasMultisample = caps.gles.hasAppleMultisample || caps.gles.hasMultisampledRenderToTexture;
    QueryGLInfo(caps);
    caps.gles.halfFloatType = GL_HALF_FLOAT_OES;
    // The cache is initialised only if the extension is listed; otherwise the flag is false
    // without a call.
    caps.gles.hasBinaryShaderCache =
        QueryGLExtension("GL_OES_get_program_binary") ? InitShaderBinaryCache() : false;
    caps.gles.hasUniformBuffers = false;
    // Reads family flags that QueryGLInfo has just set, so it cannot move above that call.
    caps.gles.needsHighpFragment = caps.gles.isTegra || caps.gles.isAdreno;
}

void InitGLES3CommonCaps(GraphicsCapabilities& caps)
{
    ResetGLExtensionCache();
    LoadGLES3EntryPoints();
    // Multisampled renderbuffers are core in 3.0, so no extension is tested. Set before
    // QueryGLInfo, or the sample limit would not be read.
    caps.hasMultisample = true;
    QueryGLInfo(caps);
    // Caps the limit QueryGLInfo has just read: 16 becomes 11, while 8 stays 8.
    if (caps.gles.maxAttributes > 11)
        caps.gles.maxAttributes = 11;
    caps.gles.halfFloatType = GL_HALF_FLOAT;
    // Program binaries are part of core 3.0, so unlike the 2.0 path no extension test guards this.
    caps.gles.hasBinaryShaderCache = InitShaderBinaryCache();
    caps.gles.hasUniformBuffers = true;
    caps.gles.needsHighpFragment = true;
}
