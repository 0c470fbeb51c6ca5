// Render textures on real Mesa with the device the context asks for (the 2.0 device on a 2.0
// context, the 3.0 device on a 3.0 one): every colour and depth format the capabilities allow,
// drawing into one and sampling it, switching the active one back and forth, the creation rules
// and refusing setters, memory accounting, the serialized form, and the temporary pool over
// several frames.
#include <functional>
#include <memory>
#include <string>

#include "TestTemporaryRoot.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/RenderResourcesInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
// The tests run against a fresh GLES device that the fixture installs over one shared context, so
// a test starts without surfaces, pool or capability changes from the one before. Textures come
// either from Make, which notes their instance IDs for TearDown, or from a temporary pool, which
// owns its own. Making a texture allocates no surfaces; Create or the first SetActive does that. A
// typical path activates a texture, clears it to a known colour, deactivates it and lets Sample
// draw it into a framebuffer of kSize by kSize to compare the centre pixel.
constexpr int kSize = 32;

class RenderTextureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        EnsureTextureClassesForTests();
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
        Platform::SetUserDomainRoot(TestTemporaryRoot() + "/RenderTextureTest");
        InitializeBuiltinShaderParamNames();
        // Several tests write limits and flags straight into these global capabilities, so they go
        // back to the defaults before the device is made.
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        m_Device.reset(CreateGfxDeviceGLES());
        SetGfxDevice(m_Device.get());
    }

    void TearDown() override
    {
        // The pool and the loose textures go while m_Device is still the current device, since
        // their surfaces are released through it. Moving this below SetGfxDevice(nullptr) would
        // leave them no device to release with.
        m_Pool.reset();
        // IDs are kept instead of pointers because a test may have destroyed its texture already.
        // The lookup then gives null and the entry is skipped, where a stored pointer would
        // dangle.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                Object::Delete(object);
        m_Objects.clear();
        // The camera callbacks are global and would otherwise still answer in the next test.
        SetRenderTextureCameraServices({});
        glUseProgram(0);
        // The global pointer is cleared before the device is destroyed, so it never points to a
        // dead one.
        SetGfxDevice(nullptr);
        m_Device.reset();
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        Platform::SetUserDomainRoot("");
        ASSERT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
    }

    // Follows the steps of a loaded object: produce, reset, apply settings, awake. The result has
    // settings but no surfaces. The awake may correct the values passed in, for example a height
    // of 0 becomes 1, so a test that needs a bad size must set it again afterwards. With the
    // defaults a texel takes 8 bytes: 4 for colour and 4 for depth format 2.
    RenderTexture* Make(int width = 16, int height = 16, int colorFormat = 0, int depthFormat = 2)
    {
        Object* object = Object::Produce(ClassID_RenderTexture, 0, kMemTexture, kCreateObjectDefault);
        object->Reset();
        // Noted before the settings are applied, so TearDown finds the object however the test
        // ends.
        m_Objects.push_back(object->GetInstanceID());
        RenderTexture* rt = static_cast<RenderTexture*>(object);
        rt->SetWidth(width);
        rt->SetHeight(height);
        rt->SetColorFormat(colorFormat);
        rt->SetDepthFormat(depthFormat);
        rt->AwakeAfterLoad(0);
        return rt;
    }

    // Clears whatever target the device has bound, so the caller activates a texture first or
    // means the back buffer. Alpha is fixed at 1, which is why the expected pixels end in 255.
    void ClearActive(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // Draws the texture over the test's own framebuffer with a program of ours and reads the
    // centre: the texture is really sampled, not just read from its framebuffer.
    uint32_t Sample(const RenderTexture& rt)
    {
        // A new framebuffer holds nothing of an earlier draw, so the pixel read below can come
        // only from this one. Callers deactivate their render texture first, so that it is not
        // target and source at once.
        EXPECT_TRUE(m_Context->MakeFramebuffer(kSize, kSize));
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        DrawTextureOverViewport(GLuint(LookupTextureIDMap(rt.GetTextureID())), TestSampling::kTexturesOwn);
        glUseProgram(0);
        // Read before the device forgets its state: that binds the device's pending target.
        const uint32_t pixel = m_Context->ReadPixel(kSize / 2, kSize / 2);
        // The raw GL calls above changed the viewport, depth test, blending and program without
        // the device knowing. Its cached state has to be dropped, or it could skip calls that it
        // believes are redundant.
        m_Device->InvalidateState();
        return pixel;
    }

    // Made on first use and then the same one for the rest of the test. It is separate from the
    // process-wide pool that the player hooks make.
    TemporaryRenderTexturePool& Pool()
    {
        if (!m_Pool)
            m_Pool = std::make_unique<TemporaryRenderTexturePool>();
        return *m_Pool;
    }

    LogCapture m_Log;
    GLESTestContext* m_Context = nullptr;
    // Owned here; SetGfxDevice receives just the raw pointer, so TearDown must clear that before
    // resetting this.
    std::unique_ptr<GfxDevice> m_Device;
    std::unique_ptr<TemporaryRenderTexturePool> m_Pool;
    // Instance IDs of the textures from Make. Pool textures are not listed, since the pool
    // destroys those itself.
    std::vector<int32_t> m_Objects;
};

TEST_F(RenderTextureTest, EveryAllowedColourAndDepthFormatIsCreated)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    ASSERT_TRUE(caps.hasRenderToTexture);
    int created = 0;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
    {
        SCOPED_TRACE(format);
        // No depth buffer, so the colour format alone decides whether creation works.
        RenderTexture* rt = Make(8, 8, format, 0);
        m_Log.Clear();
        const bool made = rt->Create();
        // The default format is the one value allowed to read back differently, because the setter
        // swaps it for a concrete format. Any other mismatch fails here.
        if (rt->GetColorFormat() != format)
        {
            EXPECT_EQ(format, kRTFormatDefault); // replaced on setting
        }
        // Looked up by the format the texture reports and not by the loop's value, since the
        // default may have been replaced.
        if (!caps.supportsRenderTextureFormat[rt->GetColorFormat()])
        {
            EXPECT_FALSE(made);
            EXPECT_TRUE(m_Log.Saw("RenderTexture.Create failed: format unsupported."));
            continue;
        }
        ASSERT_TRUE(made) << m_Log.Text();
        EXPECT_TRUE(rt->IsCreated());
        EXPECT_EQ(RenderTexture::GetRenderTextureMemory() >= rt->GetRuntimeMemorySize(), true);
        ++created;
        // Released at once so that the exact memory total at the end of the test counts just the
        // three depth cases.
        rt->Release();
        EXPECT_FALSE(rt->IsCreated());
    }
    // Without this lower bound the loop would also pass if every format were reported as
    // unsupported.
    EXPECT_GE(created, 4);
    // These three textures stay created on purpose: their sizes add up to the total checked at the
    // end.
    for (int depth = 0; depth <= 2; ++depth)
    {
        SCOPED_TRACE(depth);
        RenderTexture* rt = Make(8, 8, 0, depth);
        ASSERT_TRUE(rt->Create()) << m_Log.Text();
        if (depth != 0)
        {
            EXPECT_TRUE(rt->GetDepthSurface().IsValid());
        }
        // A sampled depth surface has its own texture ID.
        if (rt->IsDepthSampled())
        {
            EXPECT_EQ(rt->GetDepthSurface().object->textureID, rt->GetDepthTextureID());
        }
    }
    // Depth formats 0, 1 and 2 cost 0, 2 and 4 bytes a texel on top of 4 for colour. With 64
    // texels each that is 256 + 384 + 512 = 1152 bytes.
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 8 * 8 * (4 + 0) + 8 * 8 * (4 + 2) + 8 * 8 * (4 + 4));
}

TEST_F(RenderTextureTest, DrawingIntoTheActiveTextureIsSampledAfterwards)
{
    RenderTexture* rt = Make(16, 16);
    // The texture was never created explicitly; activating it makes its surfaces on the way.
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_EQ(RenderTexture::GetActive(), rt);
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0).object, rt->GetColorSurface().object);
    int viewport[4];
    // Activation also sets the viewport to the whole texture, here 16 by 16 and not the 32 by 32
    // of the test's framebuffer.
    m_Device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 16);
    EXPECT_FALSE(m_Device->GetInvertProjectionMatrix()); // the GLES devices use GL coordinates
    ClearActive(0, 1, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(Sample(*rt), RGBA(0, 255, 0, 255));
}

TEST_F(RenderTextureTest, SwitchingTheActiveTextureBackAndForthKeepsEachOnesContents)
{
    RenderTexture* a = Make(16, 16);
    // A different size from the first, so the viewport shows which of the two is really bound.
    RenderTexture* b = Make(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(a));
    ClearActive(1, 0, 0);
    ASSERT_TRUE(RenderTexture::SetActive(b));
    EXPECT_EQ(RenderTexture::GetActive(), b);
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 8);
    ClearActive(0, 0, 1);
    // Nothing is cleared after this switch back, so the red sampled below must have survived the
    // time the other texture was active.
    ASSERT_TRUE(RenderTexture::SetActive(a));
    // The same texture again changes nothing and says so.
    EXPECT_FALSE(RenderTexture::SetActive(a));
    EXPECT_EQ(RenderTexture::GetActive(), a);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Sample(*a), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Sample(*b), RGBA(0, 0, 255, 255));

    // Releasing the active texture leaves none active.
    RenderTexture::SetActive(b);
    b->Release();
    EXPECT_TRUE(m_Log.Saw("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // ReleaseAll drops every registered texture's surfaces.
    RenderTexture::SetActive(a);
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, GrabbingCopiesTheCurrentTargetIntoTheTexture)
{
    // From the back buffer, with a region that starts left of and below the origin and is
    // larger than the texture: cut to the texture. Not created yet: the grab makes it first.
    RenderTexture* fromBackBuffer = Make(16, 16);
    RenderTexture::SetActive(nullptr);
    ClearActive(0, 0, 1);
    // This is a reference to the live counter, so reading it again after the grab sees the new
    // value; the next line takes the copy to compare with.
    const int32_t& grabs = GetGfxDevice()->GetFrameStats().GetStateStats().grabs;
    const int32_t before = grabs;
    fromBackBuffer->GrabPixels(-4, -4, 40, 40);
    EXPECT_TRUE(fromBackBuffer->IsCreated());
    EXPECT_EQ(grabs, before + 1) << "counted in the device's statistics";

    // From the active render texture, which stays active.
    RenderTexture* source = Make(16, 16);
    // The grab reads the device's current target, so this red texture is now the source and no
    // longer the blue back buffer.
    ASSERT_TRUE(RenderTexture::SetActive(source));
    ClearActive(1, 0, 0);
    RenderTexture* fromTexture = Make(16, 16);
    fromTexture->GrabPixels(0, 0, 16, 16);
    EXPECT_EQ(RenderTexture::GetActive(), source);

    // A multisampled texture takes the grab where it is sampled from: its resolved surface, or
    // its colour surface where the device made it single-sampled.
    RenderTexture* multisampled = Make(16, 16, 0, 0);
    multisampled->SetAntiAliasing(4);
    ASSERT_TRUE(multisampled->Create());
    // Creating a texture must not change the active one, or the grab below would read from the
    // wrong target.
    ASSERT_EQ(RenderTexture::GetActive(), source);
    m_Log.Clear();
    multisampled->GrabPixels(0, 0, 16, 16);
    EXPECT_FALSE(m_Log.Saw("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported"));

    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Sample(*fromBackBuffer), RGBA(0, 0, 255, 255));
    EXPECT_EQ(Sample(*fromTexture), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Sample(*multisampled), RGBA(255, 0, 0, 255));
}

TEST_F(RenderTextureTest, ADeviceReloadReleasesEveryTextureWhichIsMadeAgainOnUse)
{
    RenderTexture* rt = Make(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    ClearActive(1, 0, 0);
    GLint framebuffer = 0;
    // The framebuffer's GL name is taken before the reload, because afterwards the device no
    // longer knows it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    ASSERT_NE(framebuffer, 0);
    m_Device->ReloadResources(); // as after a lost context: the names may belong to new objects
    EXPECT_TRUE(glIsFramebuffer(GLuint(framebuffer))) << "forgotten, not deleted";
    const GLuint name = GLuint(framebuffer);
    // The context was not really lost, so the object still exists in the driver with no owner. The
    // test deletes it to keep it from piling up in the shared context.
    glDeleteFramebuffers(1, &name);
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_TRUE(rt->IsCreated());
    ClearActive(0, 0, 1);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Sample(*rt), RGBA(0, 0, 255, 255));
}

TEST_F(RenderTextureTest, TheObjectModelsCleanupReleasesTheSurfacesBeforeTheirIDs)
{
    RenderTexture* rt = Make(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    ClearActive(1, 0, 0);
    // Copied before the release, which sets both IDs on the texture to 0; the old values are
    // needed to show that their lookups now fail.
    const TextureID colour = rt->GetTextureID(), depth = rt->GetDepthTextureID();
    ASSERT_EQ(Texture::FindTextureByID(colour), rt);
    ASSERT_NE(depth, 0u);
    // Called through the base class, as the object model does without knowing the concrete type.
    Object& object = *rt;
    EXPECT_TRUE(object.ReleaseDeviceResources());
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
    EXPECT_EQ(Texture::FindTextureByID(colour), nullptr);
    EXPECT_EQ(Texture::FindTextureByID(depth), nullptr);
    EXPECT_EQ(rt->GetTextureID(), 0u);
    EXPECT_EQ(rt->GetDepthTextureID(), 0u);
    // Made again on use, with IDs of its own.
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_NE(rt->GetTextureID(), 0u);
    EXPECT_NE(rt->GetDepthTextureID(), 0u);
    ClearActive(0, 0, 1);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Sample(*rt), RGBA(0, 0, 255, 255));
}

TEST_F(RenderTextureTest, SettersRefuseWhileCreated)
{
    RenderTexture* rt = Make(16, 16);
    ASSERT_TRUE(rt->Create());
    struct Case
    {
        std::function<void()> set;
        const char* message;
    };
    // The width and height cases expect the same text. The last case passes a value that is never
    // valid, and it is reported as such even though the texture is already created.
    const Case cases[] = {
        {[&] { rt->SetWidth(32); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { rt->SetHeight(32); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { rt->SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!"},
        {[&] { rt->SetColorFormat(4); }, "Changing format of render texture that is loaded not supported!"},
        {[&] { rt->SetDimension(4); },
         "Setting dimension of already created render texture is not supported!"},
        {[&] { rt->SetSRGBReadWrite(false); },
         "Changing srgb mode of render texture that is loaded not supported!"},
        {[&] { rt->SetAntiAliasing(2); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[&] { rt->SetAntiAliasing(3); }, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, since the height case would otherwise pass on the message left by
        // the width case.
        m_Log.Clear();
        c.set();
        EXPECT_TRUE(m_Log.Saw(c.message)) << c.message;
    }
    // The refused calls must also have left the values alone: these are what Make set, plus
    // dimension 2 for a flat texture and one sample.
    EXPECT_EQ(rt->GetWidth(), 16);
    EXPECT_EQ(rt->GetHeight(), 16);
    EXPECT_EQ(rt->GetDepthFormat(), 2);
    EXPECT_EQ(rt->GetColorFormat(), 0);
    EXPECT_EQ(rt->GetDimension(), 2);
    EXPECT_EQ(rt->GetAntiAliasing(), 1);
    // Setting the value it already has is no change.
    m_Log.Clear();
    rt->SetDimension(2);
    rt->SetAntiAliasing(1);
    EXPECT_TRUE(m_Log.GetLines().empty());
    // Once released, the setters work again.
    rt->Release();
    rt->SetWidth(32);
    EXPECT_EQ(rt->GetWidth(), 32);
    // The texel size is derived from the width, so the setter has to update it too: 1/32 after the
    // change from 16.
    EXPECT_FLOAT_EQ(rt->GetTexelSizeX(), 1.0f / 32);
}

TEST_F(RenderTextureTest, CreationChecksSizesShapesAndLimits)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 512;
    struct Case
    {
        int width, height, dimension;
        const char* message; // null: created
        int createdWidth;
    };
    // With a limit of 512, power-of-two sizes are halved until they fit, while others are refused.
    // 1024 x 1024 needs one halving; 1000 x 1000 is not a power of two and fails; 100 x 60 is not
    // one either but fits as it is. Dimension 4 is a cube, which needs equal power-of-two sides,
    // so 256 x 128 fails. The created width is 0, and not looked at, where a message is expected.
    const Case cases[] = {
        {0, 16, 2, "RenderTexture.Create failed: width & height must be larger than 0", 0},
        {256, 128, 4,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0},
        {1000, 1000, 2, "RenderTexture.Create failed: requested size is too large.", 0},
        {1024, 1024, 2, nullptr, 512},
        {2048, 64, 2, nullptr, 512},
        {100, 60, 2, nullptr, 100},
        {64, 64, 4, nullptr, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RenderTexture* rt = Make(16, 16);
        rt->SetDimension(c.dimension);
        rt->SetWidth(c.width); // after the awake, which would lift 0 to 1
        rt->SetHeight(c.height);
        m_Log.Clear();
        const bool created = rt->Create();
        if (c.message)
        {
            EXPECT_FALSE(created);
            EXPECT_TRUE(m_Log.Saw(c.message)) << m_Log.Text();
            EXPECT_FALSE(rt->IsCreated());
        }
        else
        {
            EXPECT_TRUE(created) << m_Log.Text();
            EXPECT_EQ(rt->GetWidth(), c.createdWidth);
        }
    }
    // 2048 x 64 halves both sides together, never below 4.
    RenderTexture* wide = Make(2048, 64);
    ASSERT_TRUE(wide->Create());
    EXPECT_EQ(wide->GetHeight(), 16);

    // A limit below the smallest side of 4 can never be met by halving, so creation fails with a
    // message of its own.
    caps.maxRenderTextureSize = 3;
    RenderTexture* tiny = Make(8, 8);
    EXPECT_FALSE(tiny->Create());
    EXPECT_TRUE(m_Log.Saw("RenderTexture.Create failed: maxRenderTextureSize is too small"));

    // Without render-to-texture nothing is made, silently, and activation targets the back buffer.
    caps.maxRenderTextureSize = 512;
    caps.hasRenderToTexture = false;
    RenderTexture* none = Make(8, 8);
    m_Log.Clear();
    EXPECT_FALSE(none->Create());
    EXPECT_TRUE(m_Log.GetLines().empty());
    EXPECT_EQ(none->EnsureCreated(), nullptr);
    RenderTexture::SetActive(none);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureTest, MemoryIsAccountedFromFormatSizeMipsAndSamples)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    // The size is worked out from the settings, so no surfaces are needed: 65536 texels at 4 bytes
    // of colour and 4 of depth make 524288.
    RenderTexture* rt = Make(256, 256, 0, 2);
    EXPECT_EQ(rt->GetRuntimeMemorySize(), 524288);
    EXPECT_EQ(static_cast<Object&>(*rt).GetMemoryUsage(), 524288u) << "the object model's query";
    caps.hasRenderTextureMipMaps = true;
    rt->SetMipMap(true);
    EXPECT_TRUE(rt->HasMipMap());
    // Mip maps add a third to the colour part alone: 262144 becomes 349525 with the fraction
    // dropped, and 262144 of depth make 611669.
    EXPECT_EQ(rt->GetRuntimeMemorySize(), 611669);
    rt->SetMipMap(false);
    rt->SetAntiAliasing(4);
    // Four samples multiply colour and depth alike.
    EXPECT_EQ(rt->GetRuntimeMemorySize(), 4 * 524288);
    // A depth format with native depth textures has no colour storage.
    caps.hasNativeDepthTexture = true;
    // Only the depth surface counts here, at 2 bytes a texel for depth format 1, so 256 texels
    // take 512 bytes.
    RenderTexture* depth = Make(16, 16, kRTFormatDepth, 1);
    EXPECT_EQ(depth->GetRuntimeMemorySize(), 16 * 16 * 2);
    // Without mip-map support the setter keeps mip maps off.
    caps.hasRenderTextureMipMaps = false;
    RenderTexture* plain = Make(16, 16);
    plain->SetMipMap(true);
    EXPECT_FALSE(plain->HasMipMap());
}

TEST_F(RenderTextureTest, AwakeNormalisesTheLoadedSettings)
{
    // The awake inside Make has already lifted the height of 0 to 1. The width of 100 is no power
    // of two, which the wrap mode check below relies on.
    RenderTexture* rt = Make(100, 0);
    EXPECT_EQ(rt->GetHeight(), 1);
    EXPECT_EQ(rt->GetSettings().m_WrapMode, 1); // clamp from construction
    rt->SetWrapMode(0);
    rt->SetAntiAliasing(8);
    rt->AwakeAfterLoad(0);
    EXPECT_EQ(rt->GetSettings().m_WrapMode, 1); // non-power-of-two cannot repeat
    RenderTexture* cube = Make(64, 32);
    // A cube's faces are square, so the awake makes the height follow the width: 32 becomes 64.
    cube->SetDimension(4);
    cube->AwakeAfterLoad(0);
    EXPECT_EQ(cube->GetHeight(), 64);
    RenderTexture* depth = Make(16, 16, kRTFormatDepth, 2);
    EXPECT_EQ(depth->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(depth->GetSettings().m_Aniso, 0);
}

TEST_F(RenderTextureTest, SerializedFormKeepsTheSettings)
{
    // Size, format and depth all differ from those of the texture read into later, so a field that
    // is not restored shows up.
    RenderTexture* rt = Make(128, 64, 4, 1);
    rt->SetAntiAliasing(2);
    rt->SetGenerateMips(false);
    rt->SetFilterMode(0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*rt, bytes, 0);
    RenderTexture* copy = Make(16, 16);
    // Set to something other than the written 2, so the value must come from the buffer.
    copy->SetAntiAliasing(4);
    ReadObjectFromBuffer(*copy, bytes, 0);
    copy->AwakeAfterLoad(0);
    EXPECT_EQ(copy->GetWidth(), 128);
    EXPECT_EQ(copy->GetHeight(), 64);
    EXPECT_EQ(copy->GetAntiAliasing(), 2);
    EXPECT_EQ(copy->GetColorFormat(), 4);
    EXPECT_EQ(copy->GetDepthFormat(), 1);
    EXPECT_EQ(copy->GetSettings().m_FilterMode, 0);
    EXPECT_FLOAT_EQ(copy->GetTexelSizeY(), 1.0f / 64);
    // A damaged (cut) buffer leaves a usable texture behind.
    bytes.resize(bytes.size() / 2);
    RenderTexture* cut = Make(16, 16);
    ReadObjectFromBuffer(*cut, bytes, 0);
    cut->AwakeAfterLoad(0);
    EXPECT_GE(cut->GetWidth(), 1);
}

// Stands in for a camera with a 640 by 480 view, given as x, y, width and height. Returning true
// says that there is one.
bool FakeCamera(int out[4])
{
    out[0] = 0;
    out[1] = 0;
    out[2] = 640;
    out[3] = 480;
    return true;
}

TEST_F(RenderTextureTest, PoolSizesRequestsAfterTheCamera)
{
    // A size that is not positive is relative to the camera, so without one there is nothing to
    // compute it from and the request gives null.
    EXPECT_EQ(Pool().GetTempBuffer(-2, -2, 0, 0, 0, 1, 1), nullptr); // no camera
    SetRenderTextureCameraServices({&FakeCamera, nullptr});
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // Once either side is not positive, both follow the camera. A negative side divides: -2 gives
    // 640 / 2 = 320 and 480 / 2 = 240, and -4 gives 160. Zero means the full size, and so does a
    // positive side next to it: the 128 is ignored and 480 comes out.
    for (const Case& c : {Case{-2, -2, 320, 240}, Case{0, 128, 640, 480}, Case{-4, 0, 160, 480}})
    {
        RenderTexture* rt = Pool().GetTempBuffer(c.width, c.height, 0, 0, 0, 1, 1);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->GetWidth(), c.expectedWidth);
        EXPECT_EQ(rt->GetHeight(), c.expectedHeight);
        Pool().ReleaseTempBuffer(rt);
    }
    // Requests the pool refuses without a word.
    m_Log.Clear();
    // In order: a cube sized after the 640 by 480 camera, which is not square; a cube with unequal
    // sides; a cube whose side is no power of two; and a sample count of 3, which is not allowed.
    EXPECT_EQ(Pool().GetTempBuffer(0, 0, 0, 0, kTempBufferCube, 1, 1), nullptr);
    EXPECT_EQ(Pool().GetTempBuffer(64, 32, 0, 0, kTempBufferCube, 1, 1), nullptr);
    EXPECT_EQ(Pool().GetTempBuffer(48, 48, 0, 0, kTempBufferCube, 1, 1), nullptr);
    EXPECT_EQ(Pool().GetTempBuffer(64, 64, 0, 0, 0, 1, 3), nullptr);
    EXPECT_TRUE(m_Log.GetLines().empty());
    RenderTexture* cube = Pool().GetTempBuffer(64, 64, 0, 0, kTempBufferCube, 1, 1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), 4);
}

TEST_F(RenderTextureTest, PoolReusesAgesAndReleasesOverFrames)
{
    TemporaryRenderTexturePool& pool = Pool();
    RenderTexture* first = pool.GetTempBuffer(32, 32, 2, 0, 0, 1, 1);
    ASSERT_NE(first, nullptr);
    // The number in the name counts the textures this pool has created, so the third one made
    // below is called TempBuffer 3.
    EXPECT_EQ(std::string(first->GetName()), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), 4u);
    EXPECT_FALSE(first->IsCreated()); // made on first activation
    ASSERT_TRUE(RenderTexture::SetActive(first));
    ClearActive(1, 1, 0);
    RenderTexture::SetActive(nullptr);
    // The ID outlives the object, so the test can ask later whether the pool has destroyed it.
    const int32_t firstID = first->GetInstanceID();
    EXPECT_EQ(pool.GetTakenCount(), 1);
    pool.ReleaseTempBuffer(first);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    pool.GarbageCollect(15);

    // The same description gets the same texture back, surfaces and contents kept.
    first->SetFilterMode(0);
    RenderTexture* again = pool.GetTempBuffer(32, 32, 2, 0, 0, 1, 1);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->IsCreated());
    EXPECT_EQ(again->GetSettings().m_FilterMode, 1); // settings reset on reuse
    EXPECT_EQ(Sample(*again), RGBA(255, 255, 0, 255));
    // A different description while it is taken makes a second one.
    RenderTexture* other = pool.GetTempBuffer(32, 32, 0, 0, 0, 1, 1);
    EXPECT_NE(other, first);
    // This matches the first texture's size and formats, but that one is handed out again, so the
    // pool has to make another.
    RenderTexture* second = pool.GetTempBuffer(32, 32, 2, 0, kTempBufferDiscardable, 1, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.GetCreatedCount(), 3);
    EXPECT_EQ(std::string(second->GetName()), "TempBuffer 3");
    EXPECT_EQ(pool.GetTakenCount(), 3);
    pool.ReleaseTempBuffer(second);
    RenderTexture* discarded = pool.GetTempBuffer(32, 32, 2, 0, kTempBufferDiscardable, 1, 1);
    EXPECT_EQ(discarded, second);
    EXPECT_TRUE(discarded->IsDiscardable());

    // Releasing twice is refused the second time.
    pool.ReleaseTempBuffer(first);
    m_Log.Clear();
    pool.ReleaseTempBuffer(first);
    EXPECT_TRUE(m_Log.Saw("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    // Null is accepted and changes nothing: the free count stays at 1.
    pool.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 1);

    // Released in this frame: survives 15 collections, goes with the 16th.
    for (int frame = 1; frame <= 15; ++frame)
        pool.GarbageCollect(15);
    EXPECT_NE(Object::IDToPointer(firstID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    // A free texture goes once its age exceeds the number passed in. After 15 collections the age
    // equals 15 and it stays; this call makes it 16.
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);

    // A scene load's collection with 0 destroys every free texture at once.
    pool.ReleaseTempBuffer(other);
    pool.ReleaseTempBuffer(discarded);
    EXPECT_EQ(pool.GetFreeCount(), 2);
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetTakenCount(), 0);

    // Cleanup takes the handed-out ones as well.
    RenderTexture* taken = pool.GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    const int32_t takenID = taken->GetInstanceID();
    // Taken and given back at once, so Cleanup meets one free texture and one handed-out one.
    pool.ReleaseTempBuffer(pool.GetTempBuffer(16, 16, 0, 0, 0, 1, 1));
    pool.Cleanup();
    EXPECT_EQ(Object::IDToPointer(takenID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, DestroyedActiveTextureLeavesTheDeviceWithoutOne)
{
    RenderTexture* rt = Make(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(rt));
    // Compared as a difference, so the check does not depend on how many other textures are
    // registered.
    const int registered = RenderTexture::GetRegisteredCount();
    Object::Delete(rt);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::GetRegisteredCount(), registered - 1);
}
TEST_F(RenderTextureTest, ThePlayerMakesAgesEmptiesAndDestroysTheProcessPool)
{
    // The class installed the player's steps when it was registered.
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    ASSERT_NE(hooks.createRenderTexturePool, nullptr);
    ASSERT_NE(hooks.releaseFreeTemporaryRenderTextures, nullptr);
    // These hooks work on the process-wide pool, not on the fixture's, so this test must also
    // destroy it at the end.
    hooks.createRenderTexturePool();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    ASSERT_NE(pool, nullptr);
    // Stays handed out, while the next one is returned at once; the steps below treat the two
    // differently.
    RenderTexture* kept = pool->GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    pool->ReleaseTempBuffer(pool->GetTempBuffer(16, 16, 0, 0, 0, 1, 1));
    // The player loop's frame step ages it.
    GetRenderResourcesInterface().ReleaseUnusedTemporaryRenderTextures();
    EXPECT_EQ(pool->GetFrame(), 1);
    EXPECT_EQ(pool->GetFreeCount(), 1);
    // A level load drops the free ones; the shutdown the handed-out ones and then the pool.
    hooks.releaseFreeTemporaryRenderTextures();
    EXPECT_EQ(pool->GetFreeCount(), 0);
    const int32_t keptID = kept->GetInstanceID();
    // The handed-out texture goes in this step, before the pool itself does. The local pool
    // pointer is not to be used after the destroy hook that follows.
    hooks.releaseTemporaryRenderTextures();
    EXPECT_EQ(Object::IDToPointer(keptID), nullptr);
    hooks.destroyRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);
}
TEST_F(RenderTextureTest, AGlobalPropertyShowsTheTextureWithAnIdentityMatrix)
{
    InitializeShaderSystem();
    RenderTexture* rt = Make(16, 16);
    const FastPropertyName name("_GrabTexture");
    // Setting null makes the entry without a texture, which gives the test a place to put values
    // that must be overwritten.
    Prismel::TexEnv* entry = Prismel::GetGlobalProperties()->SetTexture(name.index, nullptr);
    ASSERT_NE(entry, nullptr);
    // A matrix with a shift of 3 along x and a scale of 2 leave the entry visibly changed, so the
    // identity, scale 1 and offset 0 found later must have been set by SetGlobalProperty.
    Matrix4x4f shifted;
    shifted.m_Data[12] = 3;
    entry->SetMatrix(shifted);
    entry->SetScale(2, 2);
    rt->SetGlobalProperty(name);
    EXPECT_EQ(entry->m_Texture, rt);
    EXPECT_TRUE(entry->m_IdentityMatrix);
    EXPECT_EQ(entry->m_MatrixProperty, -1);
    EXPECT_EQ(entry->m_Matrix.m_Data[12], 0.0f);
    EXPECT_EQ(entry->m_ScaleOffset[0], 1.0f);
    EXPECT_EQ(entry->m_ScaleOffset[2], 0.0f);
    // The global entry counts as a user of the texture. Shutting down the shader system gives that
    // use back, and it happens here because TearDown deletes the texture without doing so.
    EXPECT_EQ(rt->GetUserCount(), 1);
    ShutdownShaderSystem();
    EXPECT_EQ(rt->GetUserCount(), 0);
}
} // namespace
