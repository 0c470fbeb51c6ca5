/*
 * Implements the OpenGL ES 2.0 device on top of m_Common, which shares the shadow state in
 * m_State, and of free functions for surfaces, uploads and vertex attributes. A target picked
 * through SetRenderTargets may still be unbound, so Clear, BeginPluginEvent and PrepareDrawState
 * call ApplyRenderTargets before GL touches the framebuffer. Helper framebuffers, the dynamic
 * vertex buffer and the quad index buffer are made on first need and remembered in m_State.
 * ImmediateEnd is the one draw issued here; it sets up vertex arrays by hand and clears them away
 * again. CreateGLES20GfxDevice is the way in and needs a current GL context.
 */
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/GLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GLES20/TextureUploadGLES20.h"
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Shared by all devices of this class. It starts as CreateGLES2VBO, so CreateVBO works without any
// call to SetGLES2VBOFactory.
GLES2VBOFactory g_VBOFactory = CreateGLES2VBO;

// Maps 2D and cube textures to their GL targets. The answer 0 means there is no target to bind,
// and SetTexture then skips glBindTexture.
GLenum TextureTarget(TextureDimension dimension)
{
    return dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : dimension == kTexDim2D ? GL_TEXTURE_2D : 0;
}

// Before an installed device exists there are no targets of its to bind.
void MakePendingTargetCurrent(GfxDevice& device)
{
    // The constructor passes through here by way of InvalidateState, at a time when no device may
    // be installed yet.
    if (IsGfxDevice())
        ApplyRenderTargets(device);
}
} // namespace

// Affects only buffers created afterwards. Null is accepted and makes CreateVBO log an error and
// return null.
void SetGLES2VBOFactory(GLES2VBOFactory factory)
{
    g_VBOFactory = factory;
}

void QueryDepthBufferFormat(GfxDevice& device)
{
    // Starting from 0 means a query that writes nothing reports no depth buffer. Apart from 0 and
    // 16, any depth is reported as 24 bits, so 32 also gives kDepthFormat24.
    GLint bits = 0;
    GLES_CHK(glGetIntegerv(GL_DEPTH_BITS, &bits));
    device.SetDepthBufferFormat(bits == 0 ? kDepthFormatNone : bits == 16 ? kDepthFormat16 : kDepthFormat24);
}

GfxDevice* CreateGLES20GfxDevice()
{
    // The capabilities are filled before the device exists because its methods consult
    // GetGraphicsCaps(), for instance to decide whether framebuffers can be generated. The caller
    // owns the returned device.
    InitGLES20Caps(GetGraphicsCaps());
    return new GfxDeviceGLES20();
}

GfxDeviceGLES20::GfxDeviceGLES20()
    : m_Common(*this, m_State,
               {m_FogParams, m_MaterialProperties, m_DefaultBuiltinParamIndices, m_BuiltinParamIndices})
{
    // Hands out the address of this object's own m_State, so the device must stay at the address
    // where it was built.
    SetCurrentDeviceStateGLES(&m_State);
    PrintConsole("Creating OpenGLES2.0 graphics device\n");
    CommonInit();
    m_Common.MakeQuadIndices();
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES20;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_FurtherFlag = false;
    // States are compared by pointer, so null makes the next state set count as a change.
    m_State.currentBlendState = nullptr;
    m_State.currentStencilState = nullptr;
    m_State.currentRasterState = nullptr;
    // Zero marks a helper framebuffer as not generated yet; SetRenderTargets and
    // MakeHelperFramebuffers test for it.
    m_State.helperFramebuffers[0] = m_State.helperFramebuffers[1] = 0;
    InitBackBufferSurfaces(m_BackBufferColor, m_BackBufferDepth);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // Both calls run in the destructor body, while m_State and m_Common are still alive.
    ResetRenderSurfacesGLES20();
    m_Common.Destroy();
}

// The shared code is given two functions to call back: one that invalidates the fixed-function
// state and one that binds the pending render target.
void GfxDeviceGLES20::InvalidateState()
{
    m_Common.InvalidateState(InvalidateFixedFunctionState, MakePendingTargetCurrent);
}

void GfxDeviceGLES20::BeginPluginEvent()
{
    // A plugin draws into the target the engine set, which may not be bound yet.
    ApplyRenderTargets(*this);
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // glClear acts on the bound framebuffer, so the pending target is bound first, and only then
    // is it asked whether it has colour.
    ApplyRenderTargets(*this);
    m_Common.Clear(clearFlags, color, depth, stencil, ActiveTargetHasColor());
}

// The result depends on the active target as well as on the state object, which is why
// SetRenderTargets forgets the current blend state when it reports a change.
void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_Common.SetBlendState(state, alphaRef, ActiveTargetHasColor(), IsActiveSurfaceMultisampled());
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    int* viewport = m_State.viewport;
    viewport[0] = x, viewport[1] = y, viewport[2] = width, viewport[3] = height;
    SetViewportGLES20(x, y, width, height);
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    // Compared with 1 rather than tested for non-zero, so any other recorded value leads to
    // glEnable. The test then stays on until the scissor is disabled.
    if (m_State.scissorEnabled != 1)
    {
        GLES_CHK(glEnable(GL_SCISSOR_TEST));
        m_State.scissorEnabled = 1;
    }
    int* rect = m_State.scissorRect;
    rect[0] = x, rect[1] = y, rect[2] = width, rect[3] = height;
    SetScissorGLES20(x, y, width, height);
}

// Shader type, sampler unit and bias are ignored. Units outside 0 to 15 are dropped without an
// error.
void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dimension,
                                 float)
{
    if (unit < 0 || unit >= 16)
        return;
    const int name = int(LookupTextureIDMap(texture));
    // Selected before the early return, so the active unit moves even when the texture is already
    // bound there.
    m_Common.SetActiveTextureUnit(unit);
    // The recorded name is relied on only below activeTextureUnits. With a count of 2, unit 3 is
    // bound again even if its record holds the same name.
    if (unit < m_State.activeTextureUnits && m_State.textureUnits[unit].textureName == name)
        return;
    if (const GLenum target = TextureTarget(dimension))
        GLES_CHK(glBindTexture(target, GLuint(name)));
    m_Common.RecordTextureBinding(unit, name, dimension);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                       int anisoLevel, bool hasMipMap, int)
{
    m_Common.SetTextureParams(texture, dimension, filter, wrap, anisoLevel, hasMipMap,
                              TextureTarget(dimension));
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    if (!g_VBOFactory)
    {
        ErrorString("Vertex buffers are not available in this build");
        return nullptr;
    }
    // A buffer is linked to the device only if the factory produced one. It should be released
    // through DeleteVBO, which unlinks it before deleting; null is accepted there.
    VBO* vbo = g_VBOFactory(*this);
    if (vbo)
        LinkVBO(vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(vbo);
    delete vbo;
}

// Created on first use and then reused, also by ImmediateEnd for its staging memory.
DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    if (!m_State.dynamicVBO)
        m_State.dynamicVBO = new DynamicGLES2VBO(*this);
    return *m_State.dynamicVBO;
}

// The fifth argument is ignored. The handle is to be given back through DestroyRenderSurface.
RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                              int samples, int, TextureDimension dimension,
                                                              int format, uint32_t createFlags)
{
    RenderSurfaceHandle handle;
    handle.object =
        CreateColorSurfaceGLES20(*this, texture, 0, width, height, dimension, createFlags, format, samples);
    return handle;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                              int samples, TextureDimension, int depthFormat,
                                                              uint32_t createFlags)
{
    RenderSurfaceHandle handle;
    handle.object =
        CreateDepthSurfaceGLES20(*this, texture, 0, width, height, createFlags, depthFormat, samples);
    return handle;
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    DestroyRenderSurfaceGLES20(*this, surface);
}

void GfxDeviceGLES20::SetRenderTargets(int count, const RenderSurfaceHandle* colors,
                                       RenderSurfaceHandle depth, int mipLevel, int cubeFace)
{
    // Only the first helper is made here; the second waits for MakeHelperFramebuffers. Without
    // render-to-texture support the name stays 0.
    if (!m_State.helperFramebuffers[0] && GetGraphicsCaps().hasRenderToTexture)
        GLES_CHK(glGenFramebuffers(1, &m_State.helperFramebuffers[0]));
    // The colour mask depends on the target (no colour buffer, the multisample workaround): the
    // next blend state is applied afresh.
    if (SetRenderTargetsGLES20(*this, count, colors, depth, mipLevel, cubeFace))
        m_State.currentBlendState = nullptr;
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // The helper names have to exist before the resolve, which gets at them through the device.
    MakeHelperFramebuffers();
    ResolveColorSurfaceGLES20(*this, source, destination);
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    DiscardContentsGLES20(*this, surface);
}

// The index is ignored: the same active colour surface is returned for any value.
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int)
{
    return GetActiveColorSurfaceGLES20();
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return GetActiveDepthSurfaceGLES20();
}

// The upload's return value becomes the memory figure recorded for the texture. UploadTextureCube
// does the same, while sub-data updates leave the figure alone and DeleteTexture sets it to 0.
void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                      int dataSize, int width, int height, int format, int mipCount,
                                      uint32_t uploadFlags)
{
    SetTextureMemory(texture, UploadTexture2DGLES2(*this, texture, dimension, data, dataSize, width, height,
                                                   format, mipCount, uploadFlags));
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    UploadTextureSubData2DGLES2(*this, texture, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                        int format, int mipCount, uint32_t uploadFlags)
{
    SetTextureMemory(texture, UploadTextureCubeGLES2(*this, texture, data, faceDataSize, size, format,
                                                     mipCount, uploadFlags));
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    // The memory figure is cleared only when the shared code answers that it deleted the texture.
    if (m_Common.DeleteTexture(texture))
        SetTextureMemory(texture, 0);
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    BeginFrameSurfaces(true);
}

void GfxDeviceGLES20::EndFrame()
{
    m_InsideFrame = false;
    // Depth is given up at the end of the frame, so the next frame must not count on finding it.
    DiscardBackBufferDepth();
}

void GfxDeviceGLES20::PresentFrame()
{
    // The rendering surface is the platform layer's; it presents what was drawn.
}

void GfxDeviceGLES20::FinishRendering()
{
    // Blocks until GL has completed all earlier commands, so it is costly inside a frame.
    GLES_CHK(glFinish());
}

// Draws the vertices collected since ImmediateBegin and empties the list. With no vertices it
// returns before touching any GL state.
void GfxDeviceGLES20::ImmediateEnd()
{
    const int n = int(m_State.immediateVertices.size());
    if (n == 0)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // Locations 0, 1 and 2 are enabled below in any case, so at least three are switched off even
    // if the capability is smaller. Arrays left on by an earlier draw would otherwise be read
    // through old pointers.
    const int attributes = std::max(caps.gles.maxAttributes, 3);
    for (int i = 0; i < attributes; ++i)
        GLES_CHK(glDisableVertexAttribArray(GLuint(i)));
    if (m_State.immediateMode == kPrimitiveQuads && !m_State.quadIndexBuffer)
    {
        GLES_CHK(glGenBuffers(1, &m_State.quadIndexBuffer));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_State.quadIndexBuffer));
        // At two bytes an index, 12288 bytes hold 6144 indices; with six per quad that covers 1024
        // quads, or 4096 vertices.
        GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12288, m_State.quadIndices, GL_STATIC_DRAW));
        // A GL buffer has no CPU address to register, so its name with the top two bits set stands
        // in: name 5 becomes 0xC0000005.
        RegisterAllocationSite(uintptr_t(m_State.quadIndexBuffer | 0xC0000000u), 12288, 0, __FILE__,
                               __LINE__);
    }
    // Immediate geometry is drawn from client memory, as every dynamic geometry is under 2.0: the
    // vertices are copied into the dynamic vertex buffer's staging block, which a chunk in the
    // position-only layout covering the array's bytes reserves. The chunk is closed empty, so it
    // draws nothing itself. When no block can be had the array is drawn where it is.
    const size_t bytes = size_t(n) * sizeof(ImmediateVertexGLES);
    DynamicVBO& dynamic = GetDynamicVBO();
    void* staging = nullptr;
    void* stagingIndices = nullptr;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(m_State.immediateVertices.data());
    // The chunk is sized in 12-byte positions, rounded up so that the whole array fits: 100 bytes
    // ask for (100 + 11) / 12 = 9 positions, or 108 bytes.
    if (dynamic.AcquireChunk(1u << kShaderChannelVertex, uint32_t((bytes + 11) / 12), 0, kDrawTriangleStrip,
                             &staging, &stagingIndices) &&
        staging)
    {
        std::memcpy(staging, base, bytes);
        base = static_cast<const uint8_t*>(staging);
    }
    // The arrays below still point into the staging block after this, so its memory must stay
    // untouched until the draw call has read it.
    dynamic.CommitChunk(0, 0);
    // With no array buffer bound, GL takes the attribute pointers as client addresses; with one
    // bound they would be offsets into it.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                          m_State.immediateMode == kPrimitiveQuads ? m_State.quadIndexBuffer : 0));
    // Offsets follow the vertex layout, not the location order: bytes 0 to 11 feed location 0,
    // bytes 12 to 23 location 2, and the four colour bytes at 24 location 1, where normalising
    // turns 255 into 1.0.
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    GLES_CHK(glEnableVertexAttribArray(0));
    GLES_CHK(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base));
    GLES_CHK(glEnableVertexAttribArray(2));
    GLES_CHK(glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + 12));
    GLES_CHK(glEnableVertexAttribArray(1));
    GLES_CHK(glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24));
    // Texture coordinate set t uses location 3 + t, so set 2 is location 5 at offset 52. With 8
    // attributes the loop ends after t = 4, however many sets the capabilities list.
    for (int t = 0; t < caps.maxTexCoords && t < 16 && 3 + t < caps.gles.maxAttributes; ++t)
    {
        GLES_CHK(glEnableVertexAttribArray(GLuint(3 + t)));
        GLES_CHK(glVertexAttribPointer(GLuint(3 + t), 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * t));
    }
    // The generated fixed-function program follows this draw's topology, not the last buffer's.
    SetPrimitiveType(m_State,
                     m_State.immediateMode == kPrimitiveQuads ? kPrimitiveTriangles : m_State.immediateMode);
    PrepareDrawState(true);
    int primitives = 0;
    switch (m_State.immediateMode)
    {
    case kPrimitiveTriangles:
        GLES_CHK(glDrawArrays(GL_TRIANGLES, 0, n));
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, n));
        primitives = n - 2;
        break;
    case kPrimitiveQuads:
        // Four vertices make six indices and two triangles: n = 8 draws (8 / 2) * 3 = 12 indices
        // and counts 4 primitives. The null pointer is offset 0 in the bound quad index buffer.
        GLES_CHK(glDrawElements(GL_TRIANGLES, (n / 2) * 3, GL_UNSIGNED_SHORT, nullptr));
        primitives = n / 2;
        break;
    case kPrimitiveLines:
        GLES_CHK(glDrawArrays(GL_LINES, 0, n));
        primitives = n / 2;
        break;
    default:
        break;
    }
    if (primitives > 0 || m_State.immediateMode <= kPrimitiveLines)
        m_Stats.AddDrawCall(primitives, n);
    // Buffers and arrays are released so that no later draw reads through pointers into the
    // staging block. The arrays were changed by direct GL calls, so the vertex attribute record is
    // told to forget what it knew.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    for (int i = 0; i < attributes; ++i)
        GLES_CHK(glDisableVertexAttribArray(GLuint(i)));
    ForgetVertexAttribsGLES2();
    m_State.immediateVertices.clear();
}

// Reads from the framebuffer bound at the time, bottom row first as GL does. The caller supplies
// four bytes per pixel, so 2 by 2 pixels need 16 bytes.
bool GfxDeviceGLES20::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    GLES_CHK(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba));
    return true;
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                    int destY)
{
    MakeHelperFramebuffers();
    return ReadbackImageGLES2(*this, image, x, y, width, height, destX, destY);
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                            int y, int width, int height)
{
    MakeHelperFramebuffers();
    GrabIntoRenderTextureGLES20(*this, color, depth, x, y, width, height);
}

// Each name is tested on its own because SetRenderTargets may already have made the first.
// Repeated calls generate nothing new.
void GfxDeviceGLES20::MakeHelperFramebuffers()
{
    for (GLuint& name : m_State.helperFramebuffers)
        if (!name && GetGraphicsCaps().hasRenderToTexture)
            GLES_CHK(glGenFramebuffers(1, &name));
}

void GfxDeviceGLES20::PrepareDrawState(bool)
{
    // The target is bound before the other state, so that state is applied for the framebuffer the
    // draw will reach. The argument is ignored.
    ApplyRenderTargets(*this);
    m_Common.PrepareDrawState();
}

void GfxDeviceGLES20::ReloadResources()
{
    // The context is gone: framebuffers are forgotten before the render textures are released,
    // whose surfaces would otherwise delete framebuffers by names that may belong to new objects.
    m_State.helperFramebuffers[0] = m_State.helperFramebuffers[1] = 0;
    // The helper names zeroed above are generated anew in the new context the next time they are
    // needed.
    ClearFramebufferCache();
    m_Common.ReloadResources();
}

// The range check comes before the table lookup, so a format of -1 or one past the end gives 0
// instead of indexing outside the table. An unsupported format gives 0 too.
int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const int format = GetCurrentRTFormat();
    const bool listed = format >= 0 && format < kRenderTextureFormatCount &&
                        GetGraphicsCaps().supportsRenderTextureFormat[format];
    return listed ? format : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    // Format 2 is used when supported; otherwise the HDR default is the same as the ordinary one.
    return GetGraphicsCaps().supportsRenderTextureFormat[2] ? 2 : GetDefaultRTFormat();
}
