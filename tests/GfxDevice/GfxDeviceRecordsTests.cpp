// The device's shared tables and records that need no GL: channel assignment, built-in
// parameter names, statistics and the capability record's defaults.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

// Follows one assignment through binding and unbinding. Being directly wired depends on the
// current targets, while the source mask also remembers what was bound before.
TEST(ChannelAssignsTest, DirectWiringFollowsTheNaturalPairs)
{
    ChannelAssigns channels;
    EXPECT_TRUE(channels.IsDirectlyWired());
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // The natural partner of the tangent is texture coordinate 2, so this keeps the wiring direct.
    channels.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 2));
    EXPECT_TRUE(channels.IsDirectlyWired());
    // The normal feeding texture coordinate 0 is no natural pair, and one such binding is enough
    // to lose direct wiring.
    channels.Bind(kShaderChannelNormal, kVertexCompTexCoord0);
    EXPECT_FALSE(channels.IsDirectlyWired());
    EXPECT_EQ(channels.GetSourceMap(),
              (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent));
    // Unbinding goes by target. It clears the wiring but leaves the normal's bit in the source
    // mask, which the comparison below relies on.
    channels.Unbind(kVertexCompTexCoord0);
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelNone);

    ChannelAssigns other;
    other.Bind(kShaderChannelVertex, kVertexCompVertex);
    other.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 2));
    EXPECT_FALSE(other == channels) << "the source masks differ (normal was bound once)";
    // Binding to no target sets only the source bit. That makes the masks equal, and with them the
    // two assignments.
    other.Bind(kShaderChannelNormal, kVertexCompNone);
    EXPECT_TRUE(other == channels);
}

// Names match in any letter case. An unknown, empty or null name gives -1 and is not an error.
TEST(ChannelAssignsTest, ShaderChannelNamesIgnoreCase)
{
    const struct
    {
        const char* name;
        int channel;
    } cases[] = {{"vertex", 0},  {"Normal", 1},     {"COLOR", 2}, {"texcoord", 3}, {"texcoord1", 4},
                 {"TANGENT", 5}, {"TEXCOORD2", -1}, {"", -1},     {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ShaderChannelFromName(c.name), c.channel) << (c.name ? c.name : "(null)");
}

// Looks names up in both directions, then checks that the index record files matrices and vectors
// in the right slots.
TEST(BuiltinShaderParamsTest, NamesAndAliasesFindTheirSlots)
{
    // The lookups read tables that exist only between this call and the cleanup at the end.
    InitializeBuiltinShaderParamNames();
    // Each row names the lookup to use, since slots are numbered per kind: index 13 is a texture
    // in one row and an instance matrix in another. Array elements take consecutive slots, so
    // vantu_World2Shadow is 5 and vantu_World2Shadow3 is 8.
    const struct
    {
        bool (*lookup)(const char*, int&);
        const char* name;
        int index;
    } cases[] = {
        {GetBuiltinVectorParamIndex, "vantu_LightColor0", 0},
        {GetBuiltinVectorParamIndex, "glstate_light3_attenuation", 27},
        {GetBuiltinVectorParamIndex, "glstate_light2_position", 10},
        {GetBuiltinVectorParamIndex, "_ProjectionParams", 36},
        {GetBuiltinVectorParamIndex, "vantu_RandomRotation16_TexelSize", 100},
        {GetBuiltinVectorParamIndex, "_glesFrontMaterial.shininess", 114},
        {GetBuiltinVectorParamIndex, "_glesFogParams", 117},
        {GetBuiltinMatrixParamIndex, "vantu_World2Shadow", 5},
        {GetBuiltinMatrixParamIndex, "vantu_World2Shadow3", 8},
        {GetBuiltinMatrixParamIndex, "_LightMatrix0", 14},
        {GetBuiltinTexEnvParamIndex, "vantu_RandomRotation16", 13},
        {GetBuiltinInstanceMatrixParamIndex, "glstate_matrix_texture7", 13},
        {GetBuiltinInstanceMatrixParamIndex, "_glesNormalMatrix", 14},
        {GetBuiltinInstanceVectorParamIndex, "vantu_Scale", 0},
    };
    for (const auto& c : cases)
    {
        // Reset for each row, so a lookup that succeeds without writing an index is caught.
        int index = -1;
        EXPECT_TRUE(c.lookup(c.name, index)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // A failed lookup must leave the caller's variable alone; 77 has to survive both calls.
    int untouched = 77;
    EXPECT_FALSE(GetBuiltinVectorParamIndex("vantu_LightColor8", untouched));
    EXPECT_FALSE(GetBuiltinMatrixParamIndex("vantu_matrixv", untouched));
    EXPECT_EQ(untouched, 77);
    EXPECT_STREQ(GetBuiltinVectorParamName(117), "_glesFogParams");
    EXPECT_STREQ(GetBuiltinMatrixParamName(2), "vantu_MatrixVP");
    EXPECT_STREQ(GetBuiltinInstanceMatrixParamName(0), "glstate_matrix_mvp");
    // Slot 13 found above is the last texture slot, so the next index answers null.
    EXPECT_EQ(GetBuiltinTexEnvParamName(14), nullptr);

    BuiltinShaderParamIndices indices;
    EXPECT_TRUE(indices.SetInstanceMatrixParam("_World2Object", 7, 4, 4, -1));
    EXPECT_EQ(indices.mat[3].location, 7);
    EXPECT_TRUE(indices.SetInstanceVectorParam("vantu_Scale", 9, 3, -1));
    // Instance vectors share the array with the matrices and follow them: matrices take slots 0 to
    // 14, so vector 0 lands in slot 15.
    EXPECT_EQ(indices.mat[15].rows, 3);
    // A vector's name is refused by the matrix setter, and slot 0 keeps its unset location of -1.
    EXPECT_FALSE(indices.SetInstanceMatrixParam("vantu_Scale", 1, 4, 4, -1));
    EXPECT_EQ(indices.mat[0].location, -1);
    CleanupBuiltinShaderParamNames();
    // The same name was found before the cleanup, so this shows the tables were really emptied.
    EXPECT_FALSE(GetBuiltinVectorParamIndex("vantu_LightColor0", untouched));
}

// Light positions start with x at 1, checked here on the eighth light. The colour and the view
// matrix start at zero, so that matrix is not an identity until it is set.
TEST(BuiltinShaderParamsTest, ValuesStartZeroWithLightPositionsOnX)
{
    BuiltinShaderParamValues values;
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 7).x, 1.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0).x, 0.0f);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatView)[0], 0.0f);
}

TEST(GfxDeviceStatsTest, ScreenBytesFollowTheBuffers)
{
    GfxDeviceStats stats;
    // Before SetScreenParams is called, the record describes a 64 x 64 screen with 12 bytes a
    // pixel.
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 64 * 64 * 12);
    // Three buffers of 4 bytes: 100 * 50 * 12 = 60000.
    stats.SetScreenParams(100, 50, 4, 4, 4, 0);
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 60000);
    // With two samples one 4-byte buffer counts once and the other two count per sample: 4 + 2 * 8
    // = 20 bytes a pixel, 100000 in all.
    stats.SetScreenParams(100, 50, 4, 4, 4, 2);
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 100 * 50 * (4 + 2 * 8));
    stats.SetScreenParams(100, 50, -1, -1, -1, -1); // negative values keep the old ones
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 100 * 50 * (4 + 2 * 8));
}

TEST(GfxDeviceStatsTest, PrimitiveCountsByTopology)
{
    // Each row is topology, index count, expected primitives. 36 list indices make 12 triangles, a
    // strip of 10 makes 8, and 8 quad indices make 4 triangles. Six indices make 3 separate lines,
    // a line strip of 5, or 6 points. An unknown topology counts as 0.
    const int cases[][3] = {{0, 36, 12}, {1, 10, 8}, {2, 8, 4}, {3, 6, 3}, {4, 6, 5}, {5, 6, 6}, {9, 6, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c[1], c[0]), c[2]) << "topology " << c[0];
}

// A freshly built record must hold these modest values, since code may read it before a device has
// filled it in.
TEST(GraphicsCapsTest, DefaultsBeforeAnyDevice)
{
    GraphicsCapabilities caps;
    EXPECT_EQ(caps.maxTexUnits, 8);
    EXPECT_EQ(caps.maxTexCoords, 1);
    EXPECT_EQ(caps.shaderCapsLevel, 20);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.supportsTextureFormat[14]);
    EXPECT_FALSE(caps.supportsTextureFormat[15]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_EQ(CheckGPUSupported(caps), "");
}

namespace
{
// Lives at file scope because the platform record takes a plain function pointer, which cannot
// carry a captured variable.
int g_MemoryMB = 0;
int ReportedMemory()
{
    return g_MemoryMB;
}
} // namespace

// Meets the other requirements first, so that memory alone decides in the loop, and then takes one
// requirement away.
TEST(GraphicsCapsTest, PrePassLightingNeedsEnoughMemory)
{
    GfxPlatformInfo info = {ReportedMemory, nullptr, nullptr};
    SetGfxPlatformInfo(info);
    GraphicsCapabilities caps;
    caps.shaderCapsLevel = 30;
    caps.hasRenderToTexture = caps.hasStencilInDepthTexture = caps.hasTwoSidedStencil = true;
    caps.supportsRenderTextureFormat[1] = true;
    // The limit lies at 450: 449 fails and 450 passes. A report of 0 passes too, so it is not
    // treated as too little memory.
    const struct
    {
        int memory;
        bool expected;
    } cases[] = {{449, false}, {450, true}, {0, true}, {4096, true}};
    for (const auto& c : cases)
    {
        g_MemoryMB = c.memory;
        ComputePrePassSupport(caps);
        EXPECT_EQ(caps.supportsPrePassLighting, c.expected) << c.memory;
    }
    // Memory is still 4096 from the last row, so the missing two-sided stencil is the only reason
    // for the refusal.
    caps.hasTwoSidedStencil = false;
    ComputePrePassSupport(caps);
    EXPECT_FALSE(caps.supportsPrePassLighting);
    // Removes the test's reporter, so later tests do not read g_MemoryMB. With no callback the
    // physical memory query must still give a positive number.
    SetGfxPlatformInfo(GfxPlatformInfo{nullptr, nullptr, nullptr});
    EXPECT_GT(GetGfxPlatformPhysicalMemoryMB(), 0);
}
