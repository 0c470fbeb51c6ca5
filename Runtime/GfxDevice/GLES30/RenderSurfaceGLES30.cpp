/*
 * Makes the surfaces the device draws into and keeps the framebuffer objects that combine them. A
 * creation function picks a GL format and a surface class; a description of up to four colour
 * surfaces and a depth surface then goes to the framebuffer cache, which returns a stored
 * framebuffer or builds, attaches and checks a new one. Binding that framebuffer also sets its
 * draw buffers and carries out the discards its surfaces have pending. Cached descriptions hold
 * plain pointers to surfaces, so a surface has to leave the cache before it is deleted. Wrapped
 * platform objects take the same path but keep their GL objects when the wrapper goes.
 */
#include "Runtime/GfxDevice/GLES30/RenderSurfaceGLES30.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES20/DeviceCommonGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Numbers start at 1, which leaves 0 free for MakeKey to mean an empty slot.
uint32_t NextSerial()
{
    static uint32_t serial = 0;
    return ++serial;
}

// Tells the attach functions whether the same image must also go to the stencil attachment point.
bool IsDepthStencil(GLenum format)
{
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
}

// A null identity gives name 0, and attaching texture 0 detaches whatever was at that point.
GLuint NameOf(TextureID texture)
{
    return texture ? GLuint(LookupTextureIDMap(texture)) : 0;
}

// Keeps a face index inside the six cube faces: -1 becomes 0 and 9 becomes 5.
int ClampFace(int face)
{
    return face < 0 ? 0 : face > 5 ? 5 : face;
}

// Borrowed from the framebuffer cache, which owns the object and sets this to null when it deletes
// it. Null means no default is registered.
FramebufferGLES30* g_DefaultFramebuffer = nullptr;

// Fills the fields the surface classes share and gives the record a fresh serial. It does not
// touch the texture identity or the ownership flag, so constructors and WrapExternal set those
// afterwards.
void InitRecord(RenderSurfaceGLES30& s, int kind, GLenum format, int width, int height, int samples, bool color)
{
    s.kind = kind;
    s.format = format;
    s.width = width;
    s.height = height;
    s.samples = samples;
    s.isColor = color;
    s.flags = 0;
    s.serial = NextSerial();
}
} // namespace

namespace
{
// Gives a texture surface's identity a GL name, binds it on unit 0 and allocates level 0 (each
// face of a cube) with no data.
void AllocateTexture(GfxDevice& device, TextureID id, GLenum internalFormat, int width, int height, bool cube)
{
    // The identity needs its GL name before the bind, and the glTexImage2D calls below act on
    // whatever texture is bound, so this order matters.
    GetGLTextureNameGLES(id);
    device.SetTexture(kShaderFragment, 0, 0, id, cube ? kTexDimCUBE : kTexDim2D,
                      std::numeric_limits<float>::infinity());
    // No data is passed, yet GL still checks that format and type suit the internal format. A
    // format missing from the table leaves both at 0, which GL refuses.
    GLenum glFormat = 0, type = 0;
    GetFormatAndTypeForInternalFormat(internalFormat, glFormat, type);
    for (int face = 0; face < (cube ? 6 : 1); ++face)
        GLES_CHK(glTexImage2D(cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D, 0,
                              GLint(internalFormat), width, height, 0, glFormat, type, nullptr));
}

// Attaches a depth texture at the depth attachment, and at the stencil attachment too when its
// format holds stencil.
void AttachTextureDepth(GLenum target, GLenum format, TextureID id)
{
    GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, NameOf(id), 0));
    if (IsDepthStencil(format))
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, target, NameOf(id), 0));
}

GLenum CubeFaceTarget(int face)
{
    return GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampFace(face));
}
} // namespace

// Records a size and a role but owns no GL object. Its format is 0, and the cache skips it when
// attaching colours.
DummyRenderSurfaceGLES30::DummyRenderSurfaceGLES30(int width, int height, bool color)
{
    InitRecord(*this, kSurfacePlaceholder, 0, width, height, 1, color);
}

RenderTexture2DGLES30::RenderTexture2DGLES30(GfxDevice& owner, TextureID id, GLenum internalFormat, int width,
                                             int height, bool color, bool allocate)
    : device(owner)
{
    // A texture surface is recorded as single-sampled; requests for two or more samples are given
    // renderbuffers by the creation functions.
    InitRecord(*this, kSurfaceTexture2D, internalFormat, width, height, 1, color);
    textureID = id;
    // A wrapped texture already has its storage, so WrapExternal passes false here; allocating
    // would replace the platform's image with an empty one.
    if (allocate)
        AllocateTexture(device, id, internalFormat, width, height, false);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    // A wrapper leaves the platform's texture alone (DestroyExternalSurfaceGLES30 says why).
    if (textureID && ownsGLObject)
        device.DeleteTexture(textureID);
}

// Acts on the framebuffer currently bound, as the other attach methods do, so GetFramebuffer binds
// the new one first. The unnamed face argument has no meaning for a 2D texture.
void RenderTexture2DGLES30::AttachColor(int index, int)
{
    GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + index), GL_TEXTURE_2D,
                                    NameOf(textureID), 0));
}

void RenderTexture2DGLES30::AttachDepth(int)
{
    AttachTextureDepth(GL_TEXTURE_2D, format, textureID);
}

RenderTextureCubeGLES30::RenderTextureCubeGLES30(GfxDevice& owner, TextureID id, GLenum internalFormat, int width,
                                                 int height, bool color)
{
    // GL requires cube faces to be square, so width and height must be equal for the allocation to
    // succeed.
    InitRecord(*this, kSurfaceTextureCube, internalFormat, width, height, 1, color);
    textureID = id;
    AllocateTexture(owner, id, internalFormat, width, height, true);
}

void RenderTextureCubeGLES30::AttachColor(int index, int face)
{
    GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + index), CubeFaceTarget(face),
                                    NameOf(textureID), 0));
}

void RenderTextureCubeGLES30::AttachDepth(int face)
{
    AttachTextureDepth(CubeFaceTarget(face), format, textureID);
}

// Either allocates a new renderbuffer or records one that exists. The wrapper flag is needed
// besides the name because a wrapped name may be 0, which would otherwise look like a request to
// generate one.
RenderBufferGLES30::RenderBufferGLES30(GLenum internalFormat, int width, int height, int samplesWanted, bool color,
                                       GLuint existing, bool wrapper)
{
    InitRecord(*this, kSurfaceRenderbuffer, internalFormat, width, height, samplesWanted, color);
    name = existing;
    if (existing || wrapper)
        return;
    GLES_CHK(glGenRenderbuffers(1, &name));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, name));
    // The sample count is used as given: MakeRenderbuffer limits it to what the device supports
    // before it gets here.
    if (samples < 2)
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height));
    else
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    // Name 0 is skipped, which is how InvalidateAll drops a renderbuffer without a GL call.
    if (name && ownsGLObject)
        GLES_CHK(glDeleteRenderbuffers(1, &name));
}

void RenderBufferGLES30::AttachColor(int index, int)
{
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + index), GL_RENDERBUFFER, name));
}

void RenderBufferGLES30::AttachDepth(int)
{
    // A packed depth and stencil renderbuffer has to be attached at both points; with the depth
    // point alone, stencil tests would have no buffer to work on.
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, name));
    if (IsDepthStencil(format))
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, name));
}

RenderBufferCubeGLES30::RenderBufferCubeGLES30(GLenum internalFormat, int width, int height, int samplesWanted,
                                               bool color)
{
    // GL has no cube renderbuffer, so each face gets a renderbuffer of its own. The faces belong
    // to this object, and cached descriptions name the cube rather than its faces.
    InitRecord(*this, kSurfaceRenderbufferCube, internalFormat, width, height, samplesWanted, color);
    for (RenderBufferGLES30*& face : faces)
        face = new RenderBufferGLES30(internalFormat, width, height, samplesWanted, color);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : faces)
        delete face;
}

void RenderBufferCubeGLES30::AttachColor(int index, int face)
{
    faces[ClampFace(face)]->AttachColor(index, 0);
}

void RenderBufferCubeGLES30::AttachDepth(int face)
{
    faces[ClampFace(face)]->AttachDepth(0);
}

// Gives the strict ordering the cache's map needs: count, then depth, face and the four colours.
// Pointers go through std::less because the built-in comparison of unrelated pointers has no
// guaranteed order. All four slots take part, even those past count, so unused slots should stay
// null for equal targets to match.
bool FramebufferDescGLES30::operator<(const FramebufferDescGLES30& o) const
{
    if (count != o.count)
        return count < o.count;
    if (depth != o.depth)
        return std::less<const void*>()(depth, o.depth);
    if (face != o.face)
        return face < o.face;
    for (int i = 0; i < 4; ++i)
        if (colors[i] != o.colors[i])
            return std::less<const void*>()(colors[i], o.colors[i]);
    return false;
}

// Expects a real surface: null would match a description that has no depth. Colours past count are
// ignored because they were not attached.
bool FramebufferDescGLES30::Uses(const RenderSurfaceGLES30* surface) const
{
    if (depth == surface)
        return true;
    for (int i = 0; i < count && i < 4; ++i)
        if (colors[i] == surface)
            return true;
    return false;
}

// Adds the serial of each surface to its pointer. A new surface may be allocated at the address of
// a deleted one; its different serial keeps it from matching an entry built for the old surface.
// The surfaces must be alive here, since their serials are read.
FramebufferCacheGLES30::Key FramebufferCacheGLES30::MakeKey(const FramebufferDescGLES30& desc)
{
    Key key;
    key.desc = desc;
    for (int i = 0; i < 4; ++i)
        key.serials[i] = desc.colors[i] ? desc.colors[i]->serial : 0;
    key.serials[4] = desc.depth ? desc.depth->serial : 0;
    return key;
}

bool FramebufferCacheGLES30::Key::operator<(const Key& other) const
{
    // The serials decide only when the descriptions are equivalent. For example, equal pointers
    // with serials {3,0,0,0,4} and {7,0,0,0,4} give two separate entries, the first ordered before
    // the second. Stored serials are compared, so a lookup does not touch the surfaces of other
    // entries.
    if (desc < other.desc)
        return true;
    if (other.desc < desc)
        return false;
    return std::lexicographical_compare(serials, serials + 5, other.serials, other.serials + 5);
}

FramebufferCacheGLES30::~FramebufferCacheGLES30()
{
    Clear();
}

// Returns the framebuffer for a set of surfaces, which stays the property of the cache. A negative
// existingName asks for a new GL framebuffer; zero or more registers a name the platform made. The
// wider signed type leaves room for both, as 0 is itself a valid name, that of the window's
// framebuffer.
FramebufferGLES30* FramebufferCacheGLES30::GetFramebuffer(const FramebufferDescGLES30& desc, int64_t existingName)
{
    const Key key = MakeKey(desc);
    auto found = m_Framebuffers.find(key);
    // A hit returns the stored framebuffer without looking at existingName, so the first request
    // for a set of surfaces decides its name.
    if (found != m_Framebuffers.end())
        return found->second;
    FramebufferGLES30* framebuffer = new FramebufferGLES30();
    framebuffer->desc = desc;
    if (existingName >= 0)
    {
        // Nothing is attached or checked here, and clearing ownsName keeps ReleaseSurface and
        // Clear from deleting the platform's framebuffer.
        framebuffer->name = GLuint(existingName);
        framebuffer->ownsName = false;
    }
    else
    {
        // Building needs the new framebuffer bound, so the old binding is read first and restored
        // at the end; a lookup thus leaves the caller's target as it was.
        GLint previous = 0;
        GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
        GLES_CHK(glGenFramebuffers(1, &framebuffer->name));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->name));
        // Slot i always goes to attachment i, even after an empty slot, which matches the
        // draw-buffer list BindFramebufferGLES30 makes. Placeholders have no image to attach.
        for (int i = 0; i < desc.count && i < 4; ++i)
            if (desc.colors[i] && desc.colors[i]->kind != kSurfacePlaceholder)
                desc.colors[i]->AttachColor(i, desc.face);
        if (desc.depth)
            desc.depth->AttachDepth(desc.face);
        // An incomplete framebuffer is reported but still cached and returned, so the message
        // appears when it is built and not again on later lookups.
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
        {
            // The values are the GL status codes of the names beside them. Other codes, such as
            // the one for differing sample counts, are reported as unknown.
            const char* name = status == 0x8CD6   ? "INCOMPLETE_ATTACHMENT"
                               : status == 0x8CD7 ? "INCOMPLETE_MISSING_ATTACHMENT"
                               : status == 0x8CD9 ? "INCOMPLETE_DIMENSIONS"
                               : status == 0x8CDD ? "UNSUPPORTED"
                                                  : "unknown error";
            ErrorString((std::string("Framebuffer is not complete: ") + name).c_str());
        }
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
    }
    m_Framebuffers[key] = framebuffer;
    return framebuffer;
}

// Hands out one shared single-sampled renderbuffer for each format and size. Two requests with
// equal arguments get the same object and so the same contents. The cache owns it until Clear, so
// callers must not delete it.
RenderBufferGLES30* FramebufferCacheGLES30::GetTempRenderBuffer(GLenum format, int width, int height)
{
    // The reference points into the map, so filling the slot also stores the new renderbuffer for
    // later requests.
    RenderBufferGLES30*& slot = m_TempRenderBuffers[std::make_tuple(format, width, height)];
    if (!slot)
        slot = new RenderBufferGLES30(format, width, height, 1,
                                      !(IsDepthStencil(format) || format == GL_DEPTH_COMPONENT16 ||
                                        format == GL_DEPTH_COMPONENT24));
    return slot;
}

// A format of 0 leaves that part out: GL_RGBA8 with depth format 0 gives one colour attachment and
// no depth. The renderbuffers come from the temporary pool, so repeated calls build the same
// description and find the same cached framebuffer.
FramebufferGLES30* FramebufferCacheGLES30::GetTempFramebuffer(GLenum colorFormat, GLenum depthFormat, int width,
                                                              int height)
{
    FramebufferDescGLES30 desc;
    if (colorFormat)
    {
        desc.colors[0] = GetTempRenderBuffer(colorFormat, width, height);
        desc.count = 1;
    }
    if (depthFormat)
        desc.depth = GetTempRenderBuffer(depthFormat, width, height);
    return GetFramebuffer(desc);
}

// Drops each framebuffer that uses the surface, and must run while the surface is still about to
// be deleted rather than after, so that no description keeps a dangling pointer. The surface
// itself is left to the caller.
void FramebufferCacheGLES30::ReleaseSurface(const RenderSurfaceGLES30* surface)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->first.desc.Uses(surface))
        {
            ++it;
            continue;
        }
        FramebufferGLES30* framebuffer = it->second;
        // Without this the default pointer would outlive the framebuffer, and the next
        // BindDefaultFramebufferGLES30 would read freed memory.
        if (framebuffer == g_DefaultFramebuffer)
            g_DefaultFramebuffer = nullptr;
        // A registered framebuffer is the platform's (see DestroyExternalSurfaceGLES30).
        if (framebuffer->name && framebuffer->ownsName)
            GLES_CHK(glDeleteFramebuffers(1, &framebuffer->name));
        delete framebuffer;
        // erase returns the entry after the removed one, so the loop advances here only when
        // nothing was erased above.
        it = m_Framebuffers.erase(it);
    }
}

// Framebuffers go before the temporary renderbuffers because their descriptions may point at them.
// Surfaces made by the creation functions are not deleted, as the cache does not own them.
void FramebufferCacheGLES30::Clear()
{
    for (auto& entry : m_Framebuffers)
    {
        if (entry.second == g_DefaultFramebuffer)
            g_DefaultFramebuffer = nullptr;
        // A registered framebuffer is the platform's (see DestroyExternalSurfaceGLES30).
        if (entry.second->name && entry.second->ownsName)
            GLES_CHK(glDeleteFramebuffers(1, &entry.second->name));
        delete entry.second;
    }
    m_Framebuffers.clear();
    for (auto& entry : m_TempRenderBuffers)
        delete entry.second;
    m_TempRenderBuffers.clear();
}

// Zeroes the GL names first so that Clear frees the C++ objects without deleting any GL object.
// This suits names that are no longer valid, where a delete could hit an unrelated object that has
// since been given the same name.
void FramebufferCacheGLES30::InvalidateAll()
{
    for (auto& entry : m_Framebuffers)
        entry.second->name = 0;
    for (auto& entry : m_TempRenderBuffers)
        entry.second->name = 0;
    Clear();
}

FramebufferCacheGLES30& GetFramebufferCacheGLES30()
{
    // Created on first use and held through a pointer, so its destructor, which makes GL calls,
    // does not run at process exit.
    static FramebufferCacheGLES30* cache = new FramebufferCacheGLES30();
    return *cache;
}

// The table index is the render texture format number: 0 gives GL_RGBA8 and 2 gives GL_RGBA16F,
// the device's default and HDR formats. Entries 1 and 3 have no colour format and give GL_NONE;
// numbers outside 0 to 19 fall back to GL_RGBA8.
GLenum GetGLInternalFormatForRenderTextureFormat(int format)
{
    static const GLenum kFormats[20] = {GL_RGBA8,  GL_NONE,  GL_RGBA16F, GL_NONE,    GL_RGB565, GL_RGBA4,  GL_RGB5_A1,
                                        GL_RGBA8,  GL_RGB10_A2, GL_R11F_G11F_B10F, GL_RGBA8, GL_RGBA32F, GL_RG32F,
                                        GL_RG16F,  GL_R32F,  GL_R16F,    GL_R8,      GL_RGBA32I, GL_RG32I,  GL_R32I};
    return format >= 0 && format < 20 ? kFormats[format] : GL_RGBA8;
}

void GetFormatAndTypeForInternalFormat(GLenum internalFormat, GLenum& format, GLenum& type)
{
    struct Row
    {
        GLenum internal, format, type;
    };
    // The sized internal formats of the OpenGL ES 3.0 table, each with the first format and type
    // the table pairs it with; the packed 16-bit formats pair with their packed type, as
    // GL_RGB565 does with GL_UNSIGNED_SHORT_5_6_5.
    static const Row kRows[] = {
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_R8I, GL_RED_INTEGER, GL_BYTE},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R16I, GL_RED_INTEGER, GL_SHORT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RG8_SNORM, GL_RG, GL_BYTE},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
        {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
        {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
        {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
        {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    };
    for (const Row& row : kRows)
        if (row.internal == internalFormat)
        {
            format = row.format;
            type = row.type;
            return;
        }
    // Zero in both outputs tells the caller that the format has no row, as with GL_STENCIL_INDEX8.
    format = type = 0;
}

// The bit counts describe the framebuffer bound at the time of the call, so the back buffer must
// be bound. Sizes of 5, 6, 5 and 0 give GL_RGB565; a combination without a match, such as 8, 8, 8
// with 2 alpha bits, gives 0.
GLenum GetBackBufferColorFormatGLES30()
{
    GLint r = 0, g = 0, b = 0, a = 0;
    GLES_CHK(glGetIntegerv(GL_RED_BITS, &r));
    GLES_CHK(glGetIntegerv(GL_GREEN_BITS, &g));
    GLES_CHK(glGetIntegerv(GL_BLUE_BITS, &b));
    GLES_CHK(glGetIntegerv(GL_ALPHA_BITS, &a));
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return GL_RGBA4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return GL_RGB5_A1;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return GL_RGB565;
    if (r == 8 && g == 8 && b == 8)
        return a == 8 ? GL_RGBA8 : a == 0 ? GL_RGB8 : 0;
    return 0;
}

namespace
{
// Brings a request into the range from 1 to the device's maximum. With a maximum of 4, a request
// for 8 gives 4 and a request for 0 gives 1; a maximum of 0 gives 1 for any request.
int LimitSamples(int samples)
{
    const int most = GetGraphicsCaps().gles.maxSamples;
    samples = std::max(samples, 1);
    return most > 0 ? std::min(samples, most) : 1;
}

RenderSurfaceGLES30* MakePlaceholder(int width, int height, bool color)
{
    return new DummyRenderSurfaceGLES30(width, height, color);
}

// Returns null for dimensions other than 2D and cube, so callers must be ready for no surface.
RenderSurfaceGLES30* MakeRenderbuffer(GLenum format, int width, int height, int samples, int dimension, bool color)
{
    if (dimension == kTexDimCUBE)
        return new RenderBufferCubeGLES30(format, width, height, LimitSamples(samples), color);
    if (dimension == kTexDim2D)
        return new RenderBufferGLES30(format, width, height, LimitSamples(samples), color);
    return nullptr;
}

RenderSurfaceGLES30* MakeTexture(GfxDevice& device, TextureID texture, GLenum format, int width, int height,
                                 int dimension, bool color)
{
    if (dimension != kTexDim2D && dimension != kTexDimCUBE)
        return nullptr;
    if (dimension == kTexDimCUBE)
        return new RenderTextureCubeGLES30(device, texture, format, width, height, color);
    return new RenderTexture2DGLES30(device, texture, format, width, height, color);
}
} // namespace

// Shadow maps get depth without stencil: format 1 uses 16 bits, other values 24.
GLenum GetShadowMapDepthFormatGLES30(int depthFormat)
{
    return depthFormat == 1 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
}

// The stencil-only result for 0 is not reached through CreateRenderDepthSurfaceGLES30, which
// answers 0 with a placeholder first.
GLenum GetDepthStencilFormatGLES30(int depthFormat)
{
    return depthFormat == 0 ? GL_STENCIL_INDEX8 : GL_DEPTH24_STENCIL8;
}

RenderSurfaceGLES30* CreateRenderColorSurfaceGLES30(GfxDevice& device, TextureID texture, int width, int height,
                                                    int samples, int dimension, int format, uint32_t flags)
{
    // The caller still gets a surface with a size and a role, so it can take a slot in a
    // description without any GL memory.
    if (flags & kSurfaceNoStorage)
        return MakePlaceholder(width, height, true);
    // A format the device cannot render into is made all the same: the framebuffer check reports
    // it when the surface is first bound.
    const GLenum internal = (flags & kSurfaceSRGB) ? GL_SRGB8_ALPHA8 : GetGLInternalFormatForRenderTextureFormat(format);
    // OpenGL ES 3.0 has no multisampled textures, so two or more samples mean a renderbuffer even
    // when a texture identity is given. That renderbuffer does not refer to the texture.
    if (texture && samples < 2)
        return MakeTexture(device, texture, internal, width, height, dimension, true);
    return MakeRenderbuffer(internal, width, height, samples, dimension, true);
}

RenderSurfaceGLES30* CreateRenderDepthSurfaceGLES30(GfxDevice& device, TextureID texture, int width, int height,
                                                    int samples, int dimension, int depthFormat, uint32_t flags)
{
    if (depthFormat == 0 || (flags & kSurfaceNoStorage))
        return MakePlaceholder(width, height, false);
    const bool shadow = (flags & kSurfaceShadowMap) != 0;
    const GLenum internal =
        shadow ? GetShadowMapDepthFormatGLES30(depthFormat) : GetDepthStencilFormatGLES30(depthFormat);
    if (!texture || samples >= 2)
        return MakeRenderbuffer(internal, width, height, samples, dimension, false);
    RenderSurfaceGLES30* surface = MakeTexture(device, texture, internal, width, height, dimension, false);
    // Makes sampling return the result of a depth comparison rather than the depth. With
    // GL_LEQUAL, a reference of 0.4 against a stored 0.5 passes and gives 1. The parameters apply
    // to the bound texture, so this relies on MakeTexture having just bound it.
    if (surface && shadow)
    {
        const GLenum target = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL));
    }
    return surface;
}

void DestroyRenderSurfaceGLES30(GfxDevice&, RenderSurfaceHandle& handle)
{
    if (!handle.object)
        return;
    // The handle is passed on by value, so the caller's copy has to be cleared here; a second call
    // with it then does nothing.
    DestroyExternalSurfaceGLES30(handle);
    handle.object = nullptr;
}

// Makes no GL call: it sets a flag that BindFramebufferGLES30 acts on when it next binds a
// framebuffer using the surface. An empty handle is ignored.
void DiscardContentsGLES30(RenderSurfaceHandle handle)
{
    if (RenderSurfaceGLES30* surface = static_cast<RenderSurfaceGLES30*>(handle.object))
        surface->pending |= 1u;
}

// Collects the draw buffers and pending discards first, then binds and applies both. The discard
// list needs at most six entries: four colours, depth and stencil.
void BindFramebufferGLES30(FramebufferGLES30& framebuffer)
{
    GLenum drawBuffers[4];
    GLenum discards[6];
    int drawCount = 0, discardCount = 0;
    const FramebufferDescGLES30& desc = framebuffer.desc;
    for (int i = 0; i < desc.count && i < 4; ++i)
    {
        // OpenGL ES 3.0 accepts at position i of the draw-buffer list only attachment i or GL_NONE:
        // a packed list (slots {empty, surface} giving {attachment 1}) is refused with
        // GL_INVALID_OPERATION and the drawing for the later slot is lost. So an empty slot
        // before a used one holds GL_NONE, and the list ends at the last used slot.
        RenderSurfaceGLES30* color = desc.colors[i];
        if (!color)
        {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        drawBuffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        // Follows the last used slot: {A, empty, B} gives a count of 3 with GL_NONE in the middle,
        // while {A, empty} gives 1.
        drawCount = i + 1;
        // The flag is cleared as the discard is collected, so one request invalidates once and
        // later drawing into the surface is kept. The window's framebuffer, name 0, takes GL_COLOR
        // instead of an attachment name.
        if (color->pending & 1u)
        {
            discards[discardCount++] = framebuffer.name ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GLenum(GL_COLOR);
            color->pending &= ~1u;
        }
    }
    // One pending flag covers both depth and stencil, so the two are invalidated together.
    if (desc.depth && desc.depth->kind != kSurfacePlaceholder && (desc.depth->pending & 1u))
    {
        discards[discardCount++] = framebuffer.name ? GLenum(GL_DEPTH_ATTACHMENT) : GLenum(GL_DEPTH);
        discards[discardCount++] = framebuffer.name ? GLenum(GL_STENCIL_ATTACHMENT) : GLenum(GL_STENCIL);
        desc.depth->pending &= ~1u;
    }
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.name));
    // OpenGL ES 3.0 refuses GL_COLOR_ATTACHMENT0 as the draw buffer of the window's framebuffer
    // (name 0) with GL_INVALID_OPERATION: there the one colour buffer is named GL_BACK.
    if (framebuffer.name == 0 && drawCount > 0)
        drawBuffers[0] = GL_BACK, drawCount = 1;
    GLES_CHK(glDrawBuffers(drawCount, drawBuffers));
    // glInvalidateFramebuffer works on the bound framebuffer, so it has to follow the bind.
    if (discardCount)
        GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, discardCount, discards));
}

// Does nothing when no default is set, including after one of its surfaces was destroyed, so the
// previous binding then stays.
void BindDefaultFramebufferGLES30()
{
    if (g_DefaultFramebuffer)
        BindFramebufferGLES30(*g_DefaultFramebuffer);
}

// Copies the whole source into the destination's lower left corner, averaging samples when the
// source is multisampled. Returns false, with a warning, when the surfaces cannot be resolved.
bool ResolveColorSurfaceGLES30(RenderSurfaceGLES30* source, RenderSurfaceGLES30* destination)
{
    if (!source || !destination)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return false;
    }
    // Recorded difference: a depth surface or a placeholder is refused with a warning. The
    // resolve is defined for colour surfaces and leaves open what another surface does; made
    // as its steps say, the framebuffer for it could never be complete, would stay cached for
    // the surface's life, and GL refuses the blit with an error. Surfaces of different sizes are
    // blitted as the steps say: GL copies the part both cover.
    if (!source->isColor || !destination->isColor || source->kind == kSurfacePlaceholder ||
        destination->kind == kSurfacePlaceholder)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return false;
    }
    // Each surface gets a cached framebuffer with a single colour attachment, so repeated resolves
    // of the same surfaces do not build new ones.
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30();
    FramebufferDescGLES30 from, to;
    from.count = to.count = 1;
    from.colors[0] = source;
    to.colors[0] = destination;
    FramebufferGLES30* read = cache.GetFramebuffer(from);
    FramebufferGLES30* draw = cache.GetFramebuffer(to);
    // The read and draw bindings can differ, so they are saved and restored separately; otherwise
    // later drawing would go into the resolve destination.
    GLint previousRead = 0, previousDraw = 0;
    GLES_CHK(glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead));
    GLES_CHK(glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, read->name));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw->name));
    // Both rectangles use the source size because GL refuses a multisampled blit whose rectangles
    // differ.
    GLES_CHK(glBlitFramebuffer(0, 0, source->width, source->height, 0, 0, source->width, source->height,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead)));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw)));
    return true;
}

namespace
{
RenderSurfaceGLES30* Wrapper(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES30*>(handle.object);
}

// Builds a surface around a platform texture or renderbuffer without allocating storage. The
// texture wins when both names are given, and the sample count then goes unused. Without a device
// the returned handle is empty.
RenderSurfaceHandle WrapExternal(RenderSurfaceHandle existing, GLuint texture, GLuint renderbuffer, int width,
                                 int height, GLenum format, bool color, int samples, bool isBackBuffer)
{
    RenderSurfaceHandle handle;
    // The identity comes from the device: without one there is nothing to wrap for.
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return handle;
    // Reusing the identity of an existing surface lets holders of that identity reach the new GL
    // texture. For a renderbuffer the identity maps to 0.
    const TextureID id = existing.object ? existing.object->textureID : device->CreateTextureID();
    InsertTextureIDMap(id, intptr_t(texture));
    RenderSurfaceGLES30* surface;
    if (texture)
        surface = new RenderTexture2DGLES30(*device, id, format, width, height, color, false);
    else
        surface = new RenderBufferGLES30(format, width, height, samples, color, renderbuffer, true);
    // Both constructors are shared with surfaces that own their objects, so ownership is taken
    // away here; otherwise the destructor would delete the platform's object.
    surface->ownsGLObject = false;
    surface->textureID = id;
    surface->isBackBuffer = isBackBuffer;
    handle.object = surface;
    return handle;
}

// Registering a framebuffer and choosing the default both build their description here, so the
// same pair of surfaces leads to the same cache entry.
FramebufferDescGLES30 PairDescription(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    FramebufferDescGLES30 desc;
    desc.count = 1;
    desc.colors[0] = Wrapper(color);
    desc.depth = Wrapper(depth);
    return desc;
}
} // namespace

// The colour format is chosen from the flag rather than queried from GL: GL_RGBA8 for 32 bits,
// GL_RGB565 otherwise.
RenderSurfaceHandle CreateExternalColorSurfaceGLES30(RenderSurfaceHandle existing, GLuint texture, GLuint renderbuffer,
                                                     int width, int height, bool is32Bit, int samples,
                                                     bool isBackBuffer)
{
    return WrapExternal(existing, texture, renderbuffer, width, height, is32Bit ? GL_RGBA8 : GL_RGB565, true,
                        samples, isBackBuffer);
}

// The unnamed flag has no effect: a wrapped depth surface is recorded as 24-bit depth with 8-bit
// stencil, so it counts as having stencil.
RenderSurfaceHandle CreateExternalDepthSurfaceGLES30(RenderSurfaceHandle existing, GLuint texture, GLuint renderbuffer,
                                                     int width, int height, bool, int samples, bool isBackBuffer)
{
    return WrapExternal(existing, texture, renderbuffer, width, height, GL_DEPTH24_STENCIL8, false, samples,
                        isBackBuffer);
}

// Destroying a wrapper leaves the renderbuffer or texture it wraps, and dropping a framebuffer
// registered under the platform's name leaves that framebuffer, instead of deleting them: the
// platform deletes and remakes its display buffers before it wraps them again, and GL hands the
// freed names out again, so deleting by the old wrapper's names would delete the display's new
// buffers (lost data: the display would draw nothing).
void DestroyExternalSurfaceGLES30(RenderSurfaceHandle handle)
{
    RenderSurfaceGLES30* surface = Wrapper(handle);
    if (!surface)
        return;
    // Must come before the delete, while cached descriptions still point at the surface. It also
    // clears the default framebuffer if that used the surface.
    GetFramebufferCacheGLES30().ReleaseSurface(surface);
    // A wrapper's identity goes with it; the GL object it named stays.
    if (!surface->ownsGLObject && surface->textureID)
        EraseTextureIDMap(surface->textureID);
    delete surface;
}

// Registers the platform's framebuffer name for this pair. Name 0 counts as an existing name too,
// so the window's framebuffer can be registered. If the pair is already cached, the stored
// framebuffer is returned and the name passed here is not used.
FramebufferGLES30* CreateExternalFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                                   GLuint framebuffer)
{
    return GetFramebufferCacheGLES30().GetFramebuffer(PairDescription(color, depth), int64_t(framebuffer));
}

// Finds the framebuffer registered for the pair by CreateExternalFramebufferGLES30, so that call
// belongs first when the platform has its own name. The new default is also bound at once.
void SetDefaultFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    g_DefaultFramebuffer = GetFramebufferCacheGLES30().GetFramebuffer(PairDescription(color, depth));
    BindFramebufferGLES30(*g_DefaultFramebuffer);
}

// Null until a default is set, and again once one of its surfaces is destroyed or the cache is
// cleared, so callers should not keep the result across those calls.
FramebufferGLES30* GetDefaultFramebufferGLES30()
{
    return g_DefaultFramebuffer;
}
