// The capability fill and the entry-point loaders on recorded driver answers, and once on the
// live Mesa context.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "TestTemporaryRoot.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Do-nothing functions with distinct addresses, so that a test can tell which name resolved.
template <int N> void StubFunction() {}
// One array per index list, holding the address of each StubFunction<N>. The stubs are told apart
// by address alone and do nothing when called.
template <int... N> constexpr void (*kStubs[])() = {&StubFunction<N>...};
// Sixteen entries, which has to match the modulo in RecordedDriver::Address. A driver that exports
// more than sixteen names would hand out the same address twice.
constexpr void (*const* kStubFunctions)() = kStubs<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>;

// A driver as recorded: its strings, limits and the functions it exports.
class RecordedDriver : public GLESQueries
{
  public:
    // A null extensions argument stands for a driver whose glGetString(GL_EXTENSIONS) fails.
    // std::string cannot be built from null, so the text becomes empty and m_HasExtensions keeps
    // the difference.
    RecordedDriver(const char* renderer, const char* version, const char* extensions)
        : m_Renderer(renderer), m_Version(version), m_Extensions(extensions ? extensions : "")
    {
        m_HasExtensions = extensions != nullptr;
    }
    const char* GetString(uint32_t name) override
    {
        switch (name)
        {
        case GL_RENDERER:
            return m_Renderer;
        case GL_VENDOR:
            return "Recorded";
        case GL_VERSION:
            return m_Version;
        case GL_EXTENSIONS:
            // The pointer leads into m_Extensions, so it holds as long as the driver object does.
            // An empty list gives an empty string, not null.
            return m_HasExtensions ? m_Extensions.c_str() : nullptr;
        default:
            return nullptr;
        }
    }
    // An unrecorded limit leaves *out as it was, much as GL does for an enum it rejects, so the
    // caller's starting value shows through.
    void GetInteger(uint32_t name, int32_t* out) override
    {
        auto found = integers.find(name);
        if (found != integers.end())
            *out = found->second;
    }
    void* GetProcAddress(const char* name) override
    {
        // Resolves exactly the names put into `functions`; suffix variants are not tried here, so
        // the order of attempts seen by a test comes from the loader.
        return functions.count(name) ? Address(name) : nullptr;
    }
    // The function this driver exports under the name (one per name of `functions`).
    void* Address(const std::string& name) const
    {
        const auto found = functions.find(name);
        if (found == functions.end())
            return nullptr;
        // The index is the name's position in the sorted set, so inserting another name can change
        // the address of an existing one. Fill `functions` completely before the loaders run, and
        // leave it alone until the addresses have been compared.
        return reinterpret_cast<void*>(kStubFunctions[std::distance(functions.begin(), found) % 16]);
    }
    bool TestRenderFormat(uint32_t internalFormat, uint32_t format, uint32_t type) override
    {
        // Counts accepted and refused probes alike, so a test can check how many formats were
        // tried.
        probes++;
        // Accepts one pixel type and refuses the rest, whatever the two format arguments are. A
        // render format reported as supported for any other type must therefore come from
        // something other than the probe.
        return type == GL_UNSIGNED_SHORT_5_6_5;
    }

    // Limits by GL enum. The tests fill this and `functions` directly before the capability fill
    // reads them.
    std::map<uint32_t, int32_t> integers;
    std::set<std::string> functions;
    int probes = 0;

  private:
    // The renderer and version are kept as bare pointers, which is enough for the string literals
    // the tests pass; a temporary string would have to outlive the driver.
    const char* m_Renderer;
    const char* m_Version;
    std::string m_Extensions;
    bool m_HasExtensions;
};

// Lives outside the fixture because the platform info receives Memory as a plain function, which
// has no object to read from.
int g_MemoryMB = 1000;
int Memory()
{
    return g_MemoryMB;
}

// Installs the hooks the capability code reads through and removes them again. Both the queries
// and the platform info are process-wide, so whatever a test leaves installed would reach the next
// one.
class GLESCapabilitiesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetGfxPlatformInfo(GfxPlatformInfo{Memory, nullptr, nullptr});
        // One test sets the amount to 0, so it is put back to 1000 before each test.
        g_MemoryMB = 1000;
    }
    void TearDown() override
    {
        // The recorded drivers are locals of the test bodies and are gone by now, so the pointer
        // to the last one must be dropped here.
        SetGLESQueries(nullptr);
        SetGfxPlatformInfo(GfxPlatformInfo{nullptr, nullptr, nullptr});
    }
    // The 2.0 fill of a fresh record on the driver.
    GraphicsCapabilities Fill(RecordedDriver& driver)
    {
        // The driver stays installed after Fill returns, which lets a test go on to call
        // QueryGLExtension or look at the entry points against the same driver.
        SetGLESQueries(&driver);
        GraphicsCapabilities caps;
        InitGLES20Caps(caps);
        return caps;
    }
    LogCapture m_Log;
};
} // namespace

// A match has to cover a complete space-separated entry. GL_EXT_texture_rg is a prefix of
// GL_EXT_texture_rg_extra and minmax is the tail of the last entry, so a plain substring search
// would wrongly accept both.
TEST(GLESExtensionTest, OnlyWholeWordsMatch)
{
    const char* list = "GL_OES_depth24 GL_EXT_texture_rg_extra GL_EXT_blend_minmax";
    const struct
    {
        const char* name;
        bool expected;
    } cases[] = {{"GL_OES_depth24", true},
                 {"GL_EXT_blend_minmax", true},
                 {"GL_EXT_texture_rg", false},
                 {"GL_OES_depth", false},
                 {"", false},
                 {nullptr, false},
                 {"GL_OES_depth24 GL_EXT", false},
                 {"minmax", false}};
    // The null name is swapped for a printable text in the failure message, since streaming a null
    // char pointer is not allowed.
    for (const auto& c : cases)
        EXPECT_EQ(IsExtensionInList(list, c.name), c.expected) << (c.name ? c.name : "(null)");
    EXPECT_FALSE(IsExtensionInList(nullptr, "GL_OES_depth24"));
}

// The tail starts after the one space that follows the number. "OpenGL ES 2.0 " has that space and
// gives an empty tail, while "OpenGL ES 2.0" lacks it and gives n/a. Later numbers do not count:
// "build 1.8 of 2012" comes back whole. A wrong prefix, or a letter where the number should start,
// also gives n/a.
TEST(GLESExtensionTest, DriverVersionIsTheTailAfterTheVersionNumber)
{
    const struct
    {
        const char* version;
        const char* driver;
    } cases[] = {{"OpenGL ES 2.0 IMGSGX543-63.14.2", "IMGSGX543-63.14.2"},
                 {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
                 {"OpenGL ES 2.0 build 1.8 of 2012", "build 1.8 of 2012"},
                 {"OpenGL ES 2.0", "n/a"},
                 {"OpenGL ES 2.0 ", ""},
                 {"OpenGL ES V2 driver", "n/a"},
                 {"OpenGL 4.6 driver", "n/a"},
                 {"WebGL ES 2.0 x", "n/a"},
                 {"", "n/a"}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseGLDriverVersion(c.version), c.driver) << c.version;
    EXPECT_EQ(ParseGLDriverVersion(nullptr), "n/a");
}

// Rounds up to a power of two, then divides by four: 1000 becomes 1024 and gives 256, and 1025
// becomes 2048 and gives 512. An exact power is not raised, so 1024 also gives 256. Zero stays
// zero.
TEST(GLESExtensionTest, VideoMemoryIsAQuarterOfThePowerOfTwoAbove)
{
    const int cases[][2] = {{1000, 256}, {1024, 256}, {1025, 512}, {0, 0}, {3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputeVideoMemoryMB(c[0]), float(c[1])) << c[0];
}

// The rows also cover the clamping of limits. Combined units of 32 are cut to 16, while 0 and -3
// are raised to 1. Eight draw buffers are cut to 4, and zero still leaves one render target.
TEST_F(GLESCapabilitiesTest, RecordedDriversFillTheRecord)
{
    const struct
    {
        const char* renderer;
        const char* extensions;
        int combinedUnits;
        int drawBuffers;
        bool mali, adreno, tegra, highp;
        // npot is 2 for the row that lists GL_OES_texture_npot and 1 for the others.
        int texUnits, mrts, npot;
    } cases[] = {
        {"PowerVR SGX 543", "GL_OES_texture_npot", 8, 0, false, false, false, false, 8, 1, 2},
        {"Mali-400 MP", "", 32, 0, true, false, false, false, 16, 1, 1},
        {"Adreno (TM) 320", "GL_NV_draw_buffers GL_NV_fbo_color_attachments", 0, 8, false, true, false, true,
         1, 4, 1},
        {"NVIDIA Tegra 3", "GL_NV_draw_buffers GL_NV_fbo_color_attachments", -3, 0, false, false, true, true,
         1, 1, 1},
        {"Some GPU", "", 4, 0, false, false, false, false, 4, 1, 1},
    };
    for (const auto& c : cases)
    {
        RecordedDriver driver(c.renderer, "OpenGL ES 2.0 build 7", c.extensions);
        driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = c.combinedUnits;
        driver.integers[GL_MAX_DRAW_BUFFERS_NV] = c.drawBuffers;
        // Exported for every row, so the single render target expected of the rows without the NV
        // extensions is not due to a missing function.
        driver.functions.insert("glDrawBuffersNV");
        const GraphicsCapabilities caps = Fill(driver);
        EXPECT_TRUE(caps.gles.isPowerVR) << c.renderer << ": every device counts as PowerVR";
        EXPECT_EQ(caps.gles.isMali, c.mali) << c.renderer;
        EXPECT_EQ(caps.gles.isAdreno, c.adreno) << c.renderer;
        EXPECT_EQ(caps.gles.isTegra, c.tegra) << c.renderer;
        EXPECT_EQ(caps.gles.needsHighpFragment, c.highp) << c.renderer;
        EXPECT_EQ(caps.maxTexUnits, c.texUnits) << c.renderer;
        // Texture coordinates follow the clamped unit count, not the raw driver limit.
        EXPECT_EQ(caps.maxTexCoords, c.texUnits) << c.renderer;
        EXPECT_EQ(caps.maxMRTs, c.mrts) << c.renderer;
        EXPECT_EQ(caps.npotSupport, c.npot) << c.renderer;
        EXPECT_EQ(caps.driverVersionString, "build 7");
        EXPECT_EQ(caps.shaderCapsLevel, 30);
        EXPECT_EQ(caps.maxLights, 4);
        // The fixture reports 1000 MB, which rounds up to 1024 and is then quartered.
        EXPECT_EQ(caps.videoMemoryMB, 256.0f);
        EXPECT_TRUE(caps.clearNewRenderTargets);
        EXPECT_TRUE(caps.gles.skipNearZeroAlphaTest);
        // Entry 0 holds although the probe refuses everything except 565; entry 4 is the one that
        // probe fills.
        EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[4]) << "the probe answered 565 only";
        EXPECT_FALSE(caps.supportsRenderTextureFormat[5]);
        EXPECT_FALSE(caps.gles.hasBinaryShaderCache);
    }
}

// One driver with many extensions at once, to show which flags follow from the list and which are
// held back in spite of it.
TEST_F(GLESCapabilitiesTest, ExtensionsDriveFormatsAndDepthFlags)
{
    RecordedDriver driver("Adreno 330", "OpenGL ES 2.0 V@1",
                          "GL_EXT_texture_compression_dxt1 GL_OES_compressed_ETC1_RGB8_texture "
                          "GL_OES_packed_depth_stencil GL_OES_depth_texture GL_EXT_shadow_samplers "
                          "GL_OES_texture_half_float GL_EXT_color_buffer_half_float GL_EXT_texture_rg");
    const GraphicsCapabilities caps = Fill(driver);
    EXPECT_TRUE(caps.supportsTextureFormat[10]);
    EXPECT_FALSE(caps.supportsTextureFormat[11]);
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
    EXPECT_FALSE(caps.supportsTextureFormat[30]);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_TRUE(caps.hasTwoSidedStencil);
    // Both the packed depth-stencil and the depth texture extension are listed, so the flag is
    // false here because of the Adreno rule and not for want of an extension.
    EXPECT_FALSE(caps.hasStencilInDepthTexture) << "Adreno without depth cube maps";
    EXPECT_FALSE(caps.hasDepthStencilTexture);
    // The probe accepts nothing but 565, which is entry 4, so this entry and the next two are true
    // because of the listed extensions.
    EXPECT_TRUE(caps.supportsRenderTextureFormat[1]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[3]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[16]);
    // Three 16-bit formats are tried, and the half-float extensions in the list add three more.
    // Adding a probe to the fill changes this number.
    EXPECT_EQ(driver.probes, 6) << "565, 4444, 5551 and the three half-float formats";
    EXPECT_TRUE(caps.gles.flushAfterTextureUpload);
    EXPECT_FALSE(caps.hasBlendMinMax);
}

// A driver that returns null for every string must still give a usable record, with placeholder
// texts in place of null pointers.
TEST_F(GLESCapabilitiesTest, MissingExtensionStringAnswersNothing)
{
    RecordedDriver driver(nullptr, nullptr, nullptr);
    const GraphicsCapabilities caps = Fill(driver);
    EXPECT_EQ(caps.rendererString, "<unknown>");
    EXPECT_EQ(caps.versionString, "<unknown>");
    EXPECT_EQ(caps.driverVersionString, "n/a");
    // Still asks the driver installed by Fill. Without an extension string the answer is no for a
    // name that other drivers do list.
    EXPECT_FALSE(QueryGLExtension("GL_OES_depth24"));
    EXPECT_TRUE(m_Log.Saw("glGetString(GL_EXTENSIONS) - failure"));
    // The amount is read during the fill, so it has to change before the second one.
    g_MemoryMB = 0;
    const GraphicsCapabilities noMemory = Fill(driver);
    EXPECT_EQ(noMemory.videoMemoryMB, 0.0f);
}

// A family counts when its extension is listed and its functions resolve. EXT and IMG resolve on
// their own; APPLE needs a separate resolve call, so it gives multisampling without auto-resolve,
// and nothing at all when that call is missing.
TEST_F(GLESCapabilitiesTest, MultisampleFamiliesAndTheirEntryPoints)
{
    const struct
    {
        const char* extensions;
        std::set<std::string> functions;
        bool multisample, autoResolve;
        uint32_t query;
    } cases[] = {
        {"GL_EXT_multisampled_render_to_texture",
         {"glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
         true,
         true,
         0x8D57},
        {"GL_IMG_multisampled_render_to_texture",
         {"glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG"},
         true,
         true,
         0x9135},
        {"GL_APPLE_framebuffer_multisample", {"glRenderbufferStorageMultisampleAPPLE"}, false, false, 0x8D57},
        {"GL_APPLE_framebuffer_multisample",
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE"},
         true,
         false,
         0x8D57},
        {"", {}, false, false, 0x8D57},
    };
    for (const auto& c : cases)
    {
        RecordedDriver driver("PowerVR", "OpenGL ES 2.0 x", c.extensions);
        driver.functions = c.functions;
        // The two limits differ on purpose: maxSamples of 4 or 2 tells which of them was read.
        driver.integers[0x8D57] = 4;
        driver.integers[0x9135] = 2;
        const GraphicsCapabilities caps = Fill(driver);
        EXPECT_EQ(caps.hasMultisample, c.multisample) << c.extensions;
        EXPECT_EQ(caps.hasMultisampleAutoResolve, c.autoResolve) << c.extensions;
        EXPECT_EQ(caps.gles.maxSamplesQuery, c.query) << c.extensions;
        // The driver reports 4 samples in every row, yet the record must say 0 when no family is
        // usable.
        EXPECT_EQ(caps.gles.maxSamples, c.multisample ? (c.query == 0x9135 ? 2 : 4) : 0) << c.extensions;
        const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
        // In the third row the APPLE storage function does resolve, but a half-complete family
        // must leave no pointers behind. The rows before it succeed, so pointers kept from an
        // earlier fill would show up here too.
        if (!c.multisample)
        {
            EXPECT_EQ(entry.glRenderbufferStorageMultisample, nullptr) << c.extensions;
            EXPECT_EQ(entry.glResolveMultisampleFramebufferAPPLE, nullptr) << c.extensions;
        }
    }
}

// Each entry point is looked up by itself, so one of a group can resolve under a suffix while its
// neighbour stays null.
TEST_F(GLESCapabilitiesTest, EntryPointsTakeTheFirstNameThatResolves)
{
    RecordedDriver driver("PowerVR", "OpenGL ES 2.0 x",
                          "GL_EXT_map_buffer_range GL_OES_mapbuffer GL_KHR_debug");
    driver.functions = {"glGenQueriesEXT", "glMapBufferRangeEXT",   "glUnmapBufferOES",
                        "glMapBufferOES",  "glDebugMessageControl", "glDebugMessageCallback"};
    const GraphicsCapabilities caps = Fill(driver);
    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    EXPECT_NE(entry.glGenQueries, nullptr);
    // No spelling of glDeleteQueries is offered, and finding glGenQueries under its EXT name does
    // not fill it in.
    EXPECT_EQ(entry.glDeleteQueries, nullptr);
    // The map function comes from EXT and the unmap function from OES; the feature counts even
    // though the suffixes differ.
    EXPECT_TRUE(caps.gles.hasMapBufferRange);
    EXPECT_TRUE(caps.gles.hasMapBuffer);
    EXPECT_TRUE(caps.gles.hasDebugOutput) << "the core names serve when both KHR names are missing";
    EXPECT_EQ(entry.glUniformBlockBinding, nullptr) << "no uniform blocks on 2.0";
    EXPECT_FALSE(caps.gles.hasDiscardFramebuffer);
}

// Each row leaves out the winner of the rows above, so the next suffix in line has to win. The
// names sit in a std::set, whose alphabetical order (EXT, KHR, NV, OES) differs from the expected
// one, so the loader's own order decides.
TEST_F(GLESCapabilitiesTest, TwoPointZeroLookUpsTryTheCoreNameThenKHROESEXTAndNV)
{
    const struct
    {
        std::set<std::string> offered;
        const char* expected;
    } cases[] = {{{"glGenQueries", "glGenQueriesKHR", "glGenQueriesEXT"}, "glGenQueries"},
                 {{"glGenQueriesNV", "glGenQueriesKHR", "glGenQueriesOES"}, "glGenQueriesKHR"},
                 {{"glGenQueriesNV", "glGenQueriesEXT", "glGenQueriesOES"}, "glGenQueriesOES"},
                 {{"glGenQueriesNV", "glGenQueriesEXT"}, "glGenQueriesEXT"},
                 {{"glGenQueriesNV"}, "glGenQueriesNV"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        RecordedDriver driver("PowerVR", "OpenGL ES 2.0 x", "");
        driver.functions = c.offered;
        // Added to every row: EXT against NV for mapping, OES against EXT for unmapping, and KHR
        // alone for flushing. With at most three query names that makes eight functions, few
        // enough for each to have its own stub address.
        for (const char* mapping : {"glMapBufferRangeEXT", "glMapBufferRangeNV", "glUnmapBufferOES",
                                    "glUnmapBufferEXT", "glFlushMappedBufferRangeKHR"})
            driver.functions.insert(mapping);
        // The record is dropped; the fill is run for the entry-point table it loads.
        Fill(driver);
        const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
        // Comparing addresses shows which name resolved, where a null check would accept any of
        // them. The driver's set has not changed since the fill, so Address gives the same
        // answers.
        EXPECT_EQ(reinterpret_cast<void*>(entry.glGenQueries), driver.Address(c.expected));
        EXPECT_EQ(reinterpret_cast<void*>(entry.glMapBufferRange), driver.Address("glMapBufferRangeEXT"));
        EXPECT_EQ(reinterpret_cast<void*>(entry.glUnmapBuffer), driver.Address("glUnmapBufferOES"));
        EXPECT_EQ(reinterpret_cast<void*>(entry.glFlushMappedBufferRange),
                  driver.Address("glFlushMappedBufferRangeKHR"));
    }
}

TEST_F(GLESCapabilitiesTest, LiveLookUpsAnswerOnlyWhatTheContextOffers)
{
    ASSERT_NE(GLESTestContext::Get(), nullptr) << GLESTestContext::Error();
    // Null brings back the live queries, which GetGLESQueries then returns.
    SetGLESQueries(nullptr);
    ASSERT_EQ(GetGLESContextMajorVersion(), 2);
    GLESQueries& live = GetGLESQueries();
    // EGL answers every name; the core 3.0 names and names no offered extension defines are
    // not functions of this context.
    ASSERT_NE(reinterpret_cast<void*>(eglGetProcAddress("glUnmapBufferEXT")), nullptr);
    // A non-null answer from EGL does not prove that a function exists, so the live look-up has to
    // turn these names away itself, judging by the context version and the offered extensions.
    for (const char* absent : {"glGenQueries", "glMapBufferRange", "glUnmapBuffer", "glUnmapBufferEXT",
                               "glGenQueriesKHR", "glQueryCounterNV", "glAlphaFuncQCOM"})
        EXPECT_EQ(live.GetProcAddress(absent), nullptr) << absent;
    // Extension functions are found although the library exports none of them.
    ASSERT_TRUE(QueryGLExtension("GL_OES_mapbuffer"));
    EXPECT_NE(live.GetProcAddress("glMapBufferOES"), nullptr);
    EXPECT_EQ(live.GetProcAddress("glMapBufferOES"), GetGLProcAddress("glMapBufferOES"));
}

TEST_F(GLESCapabilitiesTest, LiveMesaContextFillsTheRecord)
{
    ASSERT_NE(GLESTestContext::Get(), nullptr) << GLESTestContext::Error();
    SetGLESQueries(nullptr);
    // Set just for the duration of the fill, so that whatever it resolves below the user's folder
    // lands in the test's temporary one.
    Platform::SetUserDomainRoot(TestTemporaryRoot() + "/GLESCapabilitiesTest");
    GraphicsCapabilities caps;
    InitGLES20Caps(caps);
    Platform::SetUserDomainRoot("");
    EXPECT_NE(caps.rendererString.find("llvmpipe"), std::string::npos) << caps.rendererString;
    // rfind with position 0 can match at the very start and nowhere else, so this is a starts-with
    // check.
    EXPECT_EQ(caps.versionString.rfind("OpenGL ES 2.0", 0), 0u) << caps.versionString;
    EXPECT_NE(caps.driverVersionString, "n/a");
    EXPECT_GE(caps.maxTextureSize, 2048);
    // Sixteen is the upper clamp that the recorded Mali row also reaches.
    EXPECT_EQ(caps.maxTexUnits, 16);
    EXPECT_GE(caps.gles.maxAttributes, 8);
    EXPECT_TRUE(caps.hasBlendMinMax);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_TRUE(caps.supportsTextureFormat[10]) << "Mesa decodes DXT";
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[5]);
    EXPECT_EQ(GetGLESContextMajorVersion(), 2);
    // The current capabilities are the caller's own record and not a copy, so the record must live
    // as long as anyone reads them through GetGLESCapabilities.
    EXPECT_EQ(GetGLESCapabilities(), &caps.gles);
    EXPECT_TRUE(m_Log.Saw("Renderer: "));
}

// The driver lists no extensions at all, so what is switched on here rests on the version and on
// the unsuffixed functions.
TEST_F(GLESCapabilitiesTest, OpenGLES3CommonStepUsesCoreFunctions)
{
    RecordedDriver driver("Mali-T760", "OpenGL ES 3.0 v1", "");
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 16;
    driver.integers[0x8D57] = 8;
    driver.functions = {"glGenQueries", "glUniformBlockBinding", "glRenderbufferStorageMultisample"};
    // Installed by hand because Fill runs the 2.0 path.
    SetGLESQueries(&driver);
    GraphicsCapabilities caps;
    InitGLES3CommonCaps(caps);
    EXPECT_TRUE(caps.hasMultisample);
    // Core 3.0 has multisampled renderbuffers but no multisampled texture attachment, so resolving
    // stays a separate step and the matching entry point below is null.
    EXPECT_FALSE(caps.hasMultisampleAutoResolve);
    EXPECT_EQ(caps.gles.maxSamplesQuery, 0x8D57u); // GL_MAX_SAMPLES
    EXPECT_EQ(caps.gles.maxSamples, 8);
    // The driver offers 16 attributes and the record keeps 11 of them.
    EXPECT_EQ(caps.gles.maxAttributes, 11);
    // The core enum has a different value from the OES extension's half-float type, so uploads
    // must take the type from the record.
    EXPECT_EQ(caps.gles.halfFloatType, uint32_t(GL_HALF_FLOAT));
    EXPECT_TRUE(caps.gles.hasUniformBuffers);
    // Unlike the Mali row of the 2.0 fill, where this flag is false.
    EXPECT_TRUE(caps.gles.needsHighpFragment);
    EXPECT_FALSE(caps.gles.hasBinaryShaderCache) << "no binary entry points";
    const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
    EXPECT_NE(entry.glUniformBlockBinding, nullptr);
    EXPECT_NE(entry.glRenderbufferStorageMultisample, nullptr);
    EXPECT_EQ(entry.glFramebufferTexture2DMultisample, nullptr);
}
