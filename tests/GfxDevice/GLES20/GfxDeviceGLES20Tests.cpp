// The OpenGL ES 2.0 device drawing on real Mesa: every case reads pixels back or asks GL for the
// state the device left behind.
#include <cmath>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"

namespace
{
// Red, green, blue and alpha as floats, handed to the drawing helpers. Components of 0 and 1
// become exactly 0 and 255, which is why many checks below can compare pixels without a tolerance.
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kWhite[4] = {1, 1, 1, 1};
// Alpha of one half falls between two byte values (127.5), so pixels drawn with it are compared
// through NearColor.
const float kHalfRed[4] = {1, 0, 0, 0.5f};

// Asks GL itself, so the answer does not depend on what the device believes it has set. Use it
// only for names that return a single value, as GL writes all values of a query through the
// pointer. An unknown name leaves the result at 0.
GLint GetGLInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
} // namespace

// Scaled by 255, the channels give 63.75, 127.5 and 191.25, hence 64, 128 and 191. Opposite
// corners are read to show that the clear reaches the whole target.
TEST_F(GLES20DeviceTest, ClearFillsTheTarget)
{
    ClearTo(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(NearColor(Pixel(0, 0), RGBA(64, 128, 191, 255)));
    EXPECT_TRUE(NearColor(Pixel(31, 31), RGBA(64, 128, 191, 255)));
}

TEST_F(GLES20DeviceTest, ImmediateTriangleCoversItsPixelsAndCountsOneDraw)
{
    ClearTo(0, 0, 0, 1);
    // Reset after the clear, so that only the triangle is counted.
    m_Device->ResetFrameStats();
    DrawTriangle(-1, -1, 1, -1, -1, 1, 0, kRed); // the lower-left half
    EXPECT_EQ(Pixel(4, 4), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Pixel(28, 28), RGBA(0, 0, 0, 255));
    const GfxDeviceStats::DrawStats& stats = m_Device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.calls, 1);
    EXPECT_EQ(stats.triangles, 1);
    EXPECT_EQ(stats.vertices, 3);
}

// Immediate vertices are copied into the dynamic vertex buffer's staging block and drawn from there.
TEST_F(GLES20DeviceTest, ImmediateGeometryIsDrawnFromTheDynamicBuffersStagingBlock)
{
    ClearTo(0, 0, 0, 1);
    DrawTriangle(-1, -1, 1, -1, -1, 1, 0, kRed);
    EXPECT_EQ(Pixel(4, 4), RGBA(255, 0, 0, 255));
    // Asks GL for the address that the last draw gave to attribute location 0. With client-side
    // arrays this is a real pointer and can be compared with the staging block.
    void* position = nullptr;
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &position);
    void* staging = nullptr;
    void* indices = nullptr;
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    // A request for a single vertex returns the start of the staging block, the same address the
    // triangle was drawn from as long as the block is reused.
    ASSERT_TRUE(dynamic.AcquireChunk(1u, 1, 0, kDrawTriangleStrip, &staging, &indices));
    // Closes the chunk without any content; it was acquired only for its address.
    dynamic.CommitChunk(0, 0);
    EXPECT_EQ(position, staging);
}

TEST_F(GLES20DeviceTest, ImmediateQuadsDrawTwoTrianglesEach)
{
    ClearTo(0, 0, 0, 1);
    m_Device->ResetFrameStats();
    m_Device->ImmediateBegin(kPrimitiveQuads);
    // The colour is current state and applies to the vertices that follow, so it is set before the
    // first one.
    m_Device->ImmediateColor(0, 1, 0, 1);
    m_Device->ImmediateVertex(0, -1, 0);
    m_Device->ImmediateVertex(1, -1, 0);
    m_Device->ImmediateVertex(1, 1, 0);
    m_Device->ImmediateVertex(0, 1, 0);
    m_Device->ImmediateEnd();
    // One sample for each half of the quad. The diagonal from corner 0 to corner 2 passes column
    // 20 at about row 8, so row 2 lies in triangle 0, 1, 2 and row 29 in triangle 0, 2, 3.
    EXPECT_EQ(Pixel(20, 2), RGBA(0, 255, 0, 255));
    EXPECT_EQ(Pixel(20, 29), RGBA(0, 255, 0, 255));
    EXPECT_EQ(Pixel(10, 16), RGBA(0, 0, 0, 255));
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().triangles, 2);
}

TEST_F(GLES20DeviceTest, WorldViewAndProjectionPlaceGeometry)
{
    ClearTo(0, 0, 0, 1);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 0, 0));
    Matrix4x4f projection;
    projection.SetScale(Vector3f(0.5f, 1, 1));
    // The order matters: setting the view combines it with the projection of that moment and
    // resets the world matrix. The projection must therefore come before the view and the world
    // matrix after it.
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetViewMatrix(Matrix4x4f());
    m_Device->SetWorldMatrix(world);
    // (-1..1) shifted right by 1 and halved: x in clip space 0..1, the right half.
    DrawFullScreen(0, kRed);
    EXPECT_EQ(Pixel(24, 16), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Pixel(8, 16), RGBA(0, 0, 0, 255));
    // A new view resets the world matrix; the view-projection keeps the projection of that moment.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(-1, 0, 0));
    m_Device->SetViewMatrix(view);
    // Element 12 is the x translation of a column-major matrix; the 1 set through the world matrix
    // is gone.
    EXPECT_EQ(m_Device->GetWorldMatrix()[12], 0.0f);
    // The view moves x by -1 and the projection halves it, giving -0.5.
    EXPECT_FLOAT_EQ(m_Device->GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj)[12], -0.5f);
    // A new projection alone leaves the combined matrix as it was; it takes part only from the
    // next SetViewMatrix on.
    m_Device->SetProjectionMatrix(Matrix4x4f());
    EXPECT_FLOAT_EQ(m_Device->GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj)[12], -0.5f);
}

TEST_F(GLES20DeviceTest, BlendStateMixesWithTheTarget)
{
    ClearTo(0, 0, 1, 1);
    GfxBlendState blend;
    // Only the colour factors are changed; the alpha factors keep their defaults.
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0);
    DrawFullScreen(0, kHalfRed);
    // Red is 1 x 0.5 and blue 1 x (1 - 0.5), both about 128. Alpha is the source's own 0.5,
    // because it does not use the colour factors; with them it would be 0.5 x 0.5 + 1 x 0.5 =
    // 0.75, or 191.
    EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(128, 0, 128, 128))) << std::hex << Pixel(16, 16);
    // Back to opaque: blending off.
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()), 0);
    // The same half-transparent red now replaces the target, and its alpha is written as it
    // stands.
    DrawFullScreen(0, kHalfRed);
    EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(255, 0, 0, 128)));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLES20DeviceTest, DepthStateKeepsTheNearerSurface)
{
    ClearTo(0, 0, 0, 1);
    GfxDepthState less;
    less.depthWrite = 1;
    less.depthFunc = kFuncLess;
    m_Device->SetDepthState(m_Device->CreateDepthState(less));
    // With the default depth range, z of -0.5 is stored as 0.25 and the red quad's 0.5 becomes
    // 0.75, which fails the less test.
    DrawFullScreen(-0.5f, kGreen);
    DrawFullScreen(0.5f, kRed); // farther: rejected
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
    // kFuncDisabled switches the depth test off altogether, so the same farther quad that was
    // rejected above now covers the green.
    GfxDepthState off;
    off.depthWrite = 0;
    off.depthFunc = kFuncDisabled;
    m_Device->SetDepthState(m_Device->CreateDepthState(off));
    DrawFullScreen(0.5f, kRed);
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GLES20DeviceTest, ScissorLimitsDrawingUntilDisabled)
{
    ClearTo(0, 0, 0, 1);
    m_Device->SetScissorRect(0, 0, 16, 32);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    DrawFullScreen(0, kRed);
    EXPECT_EQ(Pixel(8, 16), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 0, 0, 255));
    int rect[4];
    m_Device->GetScissorRect(rect);
    EXPECT_EQ(rect[2], 16);
    // Drawing green afterwards reaches the right half, which shows that the limit is lifted in GL
    // and not just in the device's own record.
    m_Device->DisableScissor();
    DrawFullScreen(0, kGreen);
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 255, 0, 255));
}

// State objects are compared by address and a repeated set is dropped. The test makes the drop
// visible by changing GL directly, so that the pixels tell whether the device called GL again.
TEST_F(GLES20DeviceTest, SettingTheCurrentStateAgainDoesNotReachGL)
{
    ClearTo(0, 0, 0, 1);
    const DeviceBlendState* opaque = m_Device->CreateBlendState(GfxBlendState());
    // Makes this the device's current state, so that the next set of the same pointer counts as
    // redundant.
    m_Device->SetBlendState(opaque, 0);
    // Behind the device's back: blending that keeps the target.
    glEnable(GL_BLEND);
    // Source times zero plus target times one leaves the target as it is, so red shows up only
    // once the device has switched this blending off.
    glBlendFunc(GL_ZERO, GL_ONE);
    m_Device->SetBlendState(opaque, 0);
    DrawFullScreen(0, kRed);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 0, 255)) << "the redundant set was filtered";
    // After forgetting the caches the same state reaches GL again.
    m_Device->InvalidateState();
    m_Device->SetBlendState(opaque, 0);
    DrawFullScreen(0, kRed);
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
}

// glClear obeys the colour mask, so the device opens it before clearing. GL then no longer matches
// the current blend state, and setting that state again must not be filtered as redundant, or
// white would reach all channels.
TEST_F(GLES20DeviceTest, ClearResetsTheColourMaskAndTheNextBlendStateRestoresIt)
{
    GfxBlendState redOnly;
    redOnly.renderTargetWriteMask = 8;
    const DeviceBlendState* state = m_Device->CreateBlendState(redOnly);
    m_Device->SetBlendState(state, 0);
    ClearTo(0, 0, 0, 1); // clears all channels despite the mask
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 0, 255));
    m_Device->SetBlendState(state, 0); // same pointer, re-applied after the clear
    DrawFullScreen(0, kWhite);
    // White passes only through the red channel. Green and blue keep the 0 and alpha the 255 of
    // the clear.
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
}

TEST_F(GLES20DeviceTest, MinMaxWithoutTheCapabilityKeepsTheEquation)
{
    // These factors need blending switched on, which makes the equation matter.
    GfxBlendState add;
    add.srcBlend = kBlendSrcAlpha;
    add.dstBlend = kBlendOne;
    m_Device->SetBlendState(m_Device->CreateBlendState(add), 0);
    EXPECT_EQ(GetGLInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    // Without this capability the max operation has no GL equation to use, so the previous one
    // must stay in place.
    GetGraphicsCaps().hasBlendMinMax = false;
    GfxBlendState max = add;
    max.blendOp = kBlendOpMax;
    m_Device->SetBlendState(m_Device->CreateBlendState(max), 0);
    EXPECT_EQ(GetGLInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    // Restored for the remaining steps. The check above is an EXPECT, which does not end the test
    // on failure, so this line is still reached.
    GetGraphicsCaps().hasBlendMinMax = true;
    // An operation that needs no capability must still get through, showing that the equation was
    // kept for max alone and is not stuck.
    GfxBlendState sub = add;
    sub.blendOp = kBlendOpSub;
    m_Device->SetBlendState(m_Device->CreateBlendState(sub), 0);
    EXPECT_EQ(GetGLInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
}

// Equal descriptions must give the same object, since the device recognises a repeated set by its
// pointer. A difference in a single field must give another object, or one of the two states would
// never reach GL.
TEST_F(GLES20DeviceTest, StateObjectsAreMadeOncePerDescription)
{
    GfxBlendState blend;
    const DeviceBlendState* first = m_Device->CreateBlendState(blend);
    EXPECT_EQ(m_Device->CreateBlendState(blend), first);
    blend.reserved = 1; // the ninth field is part of the key
    EXPECT_NE(m_Device->CreateBlendState(blend), first);
    GfxDepthState depth;
    EXPECT_EQ(m_Device->CreateDepthState(depth), m_Device->CreateDepthState(depth));
    GfxStencilState stencil;
    const DeviceStencilState* s = m_Device->CreateStencilState(stencil);
    // Changes one field of the back face only, to show that it takes part in the comparison.
    stencil.stencilZFailOpBack = kStencilOpInvert;
    EXPECT_NE(m_Device->CreateStencilState(stencil), s);
    GfxRasterState raster;
    const DeviceRasterState* r = m_Device->CreateRasterState(raster);
    raster.slopeScaledDepthBias = 1.0f;
    EXPECT_NE(m_Device->CreateRasterState(raster), r);
    // The state object carries its own copy of the description it was made from.
    EXPECT_EQ(m_Device->CreateRasterState(raster)->sourceState.slopeScaledDepthBias, 1.0f);
}

TEST_F(GLES20DeviceTest, StencilStateMasksDrawingAndNullChangesNothing)
{
    ClearTo(0, 0, 0, 1);
    // Write 1 into the left half of the stencil buffer.
    GfxStencilState write;
    write.stencilEnable = 1;
    write.stencilPassOpFront = write.stencilPassOpBack = kStencilOpReplace;
    // Reference value 1 with a replace on pass writes 1 wherever the quad is drawn; the scissor
    // below confines that to the left half, and the right half keeps the cleared value.
    m_Device->SetStencilState(m_Device->CreateStencilState(write), 1);
    m_Device->SetScissorRect(0, 0, 16, 32);
    DrawFullScreen(0, kGreen);
    m_Device->DisableScissor();
    GfxStencilState test;
    test.stencilEnable = 1;
    // Passes only where the stored value equals the reference 1, so the second quad is cut to the
    // left half without any scissor.
    test.stencilFuncFront = test.stencilFuncBack = kFuncEqual;
    m_Device->SetStencilState(m_Device->CreateStencilState(test), 1);
    DrawFullScreen(0, kRed);
    EXPECT_EQ(Pixel(8, 16), RGBA(255, 0, 0, 255));
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 0, 0, 255));
    // The null state is ignored together with its reference value: 5 must not reach GL, and the
    // test stays enabled.
    m_Device->SetStencilState(nullptr, 5);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_REF), 1);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
}

// The two flags act as an exclusive or: either one alone turns the front face from clockwise to
// counter-clockwise, and both together cancel out.
TEST_F(GLES20DeviceTest, FrontFaceFollowsBothFlipFlags)
{
    struct Case
    {
        bool windingFlip, frontFaceFlip;
        GLint expected;
    } cases[] = {{false, false, GL_CW}, {true, false, GL_CCW}, {false, true, GL_CCW}, {true, true, GL_CW}};
    for (const Case& c : cases)
    {
        m_Device->SetNormalizationAndWinding(0, c.windingFlip);
        m_Device->SetFrontFaceFlip(c.frontFaceFlip);
        EXPECT_EQ(GetGLInteger(GL_FRONT_FACE), c.expected) << c.windingFlip << c.frontFaceFlip;
    }
}

TEST_F(GLES20DeviceTest, BackFaceCullingDropsTrianglesOfTheOtherWinding)
{
    ClearTo(0, 0, 0, 1);
    GfxRasterState cullBack;
    cullBack.cullMode = kCullBack;
    m_Device->SetRasterState(m_Device->CreateRasterState(cullBack));
    DrawTriangle(-1, -1, 1, -1, -1, 1, 0, kRed); // counter-clockwise: the back face by default
    EXPECT_EQ(Pixel(4, 4), RGBA(0, 0, 0, 255));
    // The raster state is not set again, so the flip has to reach GL on its own. Counter-clockwise
    // triangles now count as front faces and survive the culling.
    m_Device->SetFrontFaceFlip(true);
    DrawTriangle(-1, -1, 1, -1, -1, 1, 0, kRed);
    EXPECT_EQ(Pixel(4, 4), RGBA(255, 0, 0, 255));
    GfxRasterState biased = cullBack;
    // A depth bias other than zero switches polygon offset on, and going back to the unbiased
    // state must switch it off again.
    biased.depthBias = 2;
    m_Device->SetRasterState(m_Device->CreateRasterState(biased));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    m_Device->SetRasterState(m_Device->CreateRasterState(cullBack));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(GLES20DeviceTest, LightsBeyondFourAreIgnoredAndDisablingBlanksTheRest)
{
    GfxVertexLight light;
    light.color[0] = 1;
    light.type = 2;
    light.position[0] = 3;
    // Fills the four supported lights, 0 to 3.
    for (int i = 0; i < 4; ++i)
        m_Device->SetLight(i, light);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // A copy, not a reference, because it has to hold the value from before the next call. This
    // slot lies just past the fourth light colour, where an unchecked fifth light would write.
    const ShaderVector4 before = values.GetVectorParam(kShaderVecLightColor0 + 4);
    m_Device->SetLight(4, light);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 4).x, before.x);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 1).x, 3.0f);
    // Keeps lights 0 and 1 and blanks 2 and 3.
    m_Device->DisableLights(2);
    EXPECT_EQ(State20().lightCount, 2);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 1).x, 1.0f);
    for (int i : {2, 3})
    {
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + i).x, 0.0f);
        // A blanked light gets z = 1 rather than an all-zero position, so its vector still has a
        // length.
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + i).z, 1.0f);
    }
}

TEST_F(GLES20DeviceTest, FogAndAlphaReferenceReachTheBuiltinsAtTheDraw)
{
    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    // Equal start and end would make the linear fog formula divide by zero; z and w must come out
    // as 0 instead.
    fog.start = fog.end = 5.0f;
    fog.density = 1.0f;
    m_Device->SetFog(fog);
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()), 0.25f);
    // The values are worked out when a draw is prepared, so the parameters are read only after
    // this call.
    m_Device->PrepareDrawState(true);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // The density divided by the square root of ln 2: 1 / 0.8325546 = 1.2011224.
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecFFFogParams).x, 1.2011224f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFFogParams).z, 0.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFFogParams).w, 0.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFAlphaTestRef).y, 0.25f);
    fog.end = 15.0f;
    m_Device->SetFog(fog);
    m_Device->PrepareDrawState(true);
    // With start 5 and end 15 the range is 10, so z is -1 / 10 = -0.1 and w is 15 / 10 = 1.5.
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecFFFogParams).z, -0.1f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecFFFogParams).w, 1.5f);
    m_Device->DisableFog();
    EXPECT_EQ(m_Device->GetFogParams().fogMode, kFogDisabled);
}

TEST_F(GLES20DeviceTest, TextureParamsAndDeletionKeepTheUnitRecordsHonest)
{
    const TextureID texture = m_Device->CreateTextureID();
    // Trilinear without mip maps becomes bilinear.
    m_Device->SetTextureParams(texture, kTexDim2D, 2, 1, 1, false, 0);
    const GLuint name = GetGLTextureNameGLES(texture);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(GLuint(m_Device->LookupNativeTexture(texture)), name);
    // Bound directly through GL just for the queries, and unbound again afterwards.
    glBindTexture(GL_TEXTURE_2D, name);
    GLint minFilter = 0, magFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    m_Device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0);
    EXPECT_EQ(State20().textureUnits[1].textureName, int(name));
    m_Device->DeleteTexture(texture);
    // The unit must forget the name on deletion. GL may give the same name to a later texture, and
    // a stale record would make binding that one look redundant.
    EXPECT_EQ(State20().textureUnits[1].textureName, -1);
    EXPECT_EQ(m_Device->LookupNativeTexture(texture), 0);
    EXPECT_FALSE(glIsTexture(name));
}

// Immediate geometry passes its own topology to the fixed-function programs (quads as triangles).
TEST_F(GLES20DeviceTest, ImmediateDrawsPassTheirTopologyToTheFixedFunctionPrograms)
{
    struct Case
    {
        int mode;
        int expected;
    };
    // Only the recorded topology is checked here, so it does not matter that four vertices leave
    // one over for the triangle list.
    for (const Case& c : {Case{kPrimitiveLines, kPrimitiveLines}, Case{kPrimitiveQuads, kPrimitiveTriangles},
                          Case{kPrimitiveTriangleStripDeprecated, kPrimitiveTriangleStripDeprecated},
                          Case{kPrimitiveTriangles, kPrimitiveTriangles}})
    {
        SCOPED_TRACE(c.mode);
        // No expected value is -1, so the result has to come from the draw that follows.
        SetPrimitiveType(*GetCurrentDeviceStateGLES(), -1);
        m_Device->ImmediateBegin(GfxPrimitiveType(c.mode));
        // The two low bits of v give the corners (0, 0), (1, 0), (0, 1) and (1, 1).
        for (int v = 0; v < 4; ++v)
            m_Device->ImmediateVertex(float(v & 1), float(v >> 1), 0);
        m_Device->ImmediateEnd();
        EXPECT_EQ(State20().primitiveType, c.expected);
    }
}

TEST_F(GLES20DeviceTest, ImmediateModeFlushesLongPrimitivesInWholeGroups)
{
    // Each type is tested at the largest count that fits one draw and with one more group: 2046 +
    // 3 = 2049 for triangles, 2044 + 4 = 2048 for quads. Flushing between groups keeps a primitive
    // from being split over two draws.
    struct Case
    {
        GfxPrimitiveType type;
        int vertices;
        int expectedCalls;
    } cases[] = {{kPrimitiveTriangles, 2046, 1},
                 {kPrimitiveTriangles, 2049, 2},
                 {kPrimitiveQuads, 2044, 1},
                 {kPrimitiveQuads, 2048, 2}};
    for (const Case& c : cases)
    {
        m_Device->ResetFrameStats();
        m_Device->ImmediateBegin(c.type);
        // All vertices sit on one point, as only the counts matter here and no pixel is read.
        for (int i = 0; i < c.vertices; ++i)
            m_Device->ImmediateVertex(0, 0, 0);
        m_Device->ImmediateEnd();
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, c.expectedCalls)
            << c.type << " " << c.vertices;
        // The sum over all flushes equals what was passed in, so no vertex is lost or sent twice
        // at a split.
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().vertices, c.vertices);
    }
}

TEST_F(GLES20DeviceTest, ImmediateColorClampsAndTexCoordChecksTheUnit)
{
    ClearTo(0, 0, 0, 1);
    const float overbright[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    DrawFullScreen(0, overbright);
    // 2.0 is limited to 1 and -1.0 to 0 before the conversion to bytes; without that they could
    // wrap to unrelated values.
    EXPECT_TRUE(NearColor(Pixel(16, 16), RGBA(255, 0, 127, 255)));
    m_Device->ImmediateTexCoord(8, 0, 0, 0);
    EXPECT_TRUE(m_Log.Saw("Invalid unit for texcoord"));
    m_Device->UploadTexture3D(1, nullptr, 1, 1, 1, 4, 1, 0);
    EXPECT_TRUE(m_Log.Saw("3D textures are not supported by OpenGLES!"));
}

TEST_F(GLES20DeviceTest, CaptureScreenshotReadsTheTarget)
{
    ClearTo(0, 0, 0, 1);
    DrawTriangle(-1, -1, 1, -1, -1, 1, 0, kRed);
    // Four bytes per pixel, rows from the bottom up.
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_EQ(pixels[0], 255); // bottom-left is red
    // The red byte of the last pixel, the top right corner, which the triangle does not cover.
    EXPECT_EQ(pixels[(kSize * kSize - 1) * 4], 0);
}

TEST_F(GLES20DeviceTest, DeviceIdentifiesItself)
{
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_TRUE(m_Device->UsesOpenGLTextureCoords());
    EXPECT_TRUE(m_Device->PresentsBeforeUpdate());
    EXPECT_FALSE(m_Device->GetSRGBWrite());
    // A null result tells the caller that this device offers no skinning on the GPU.
    EXPECT_EQ(m_Device->CreateGPUSkinningInfo(), nullptr);
    // Logged while the device was being created, before the test body ran.
    EXPECT_TRUE(m_Log.Saw("Creating OpenGLES2.0 graphics device"));
    // The 2.0 device does not flip its projection.
    m_Device->SetInvertProjectionMatrix(true);
    EXPECT_FALSE(m_Device->GetInvertProjectionMatrix());
}

// Outside code (a native plugin between its events) may enable arrays the device never fed; the
// state reset disables every location the engine uses, or later draws would read through them.
TEST_F(GLES20DeviceTest, StateResetDisablesArraysEnabledBehindTheDevicesBack)
{
    const GLuint locations[] = {0, 2, 6};
    for (GLuint location : locations)
        glEnableVertexAttribArray(location);
    m_Device->InvalidateState();
    for (GLuint location : locations)
    {
        // Starts at -1 so that a query that writes nothing cannot pass for a disabled array.
        GLint enabled = -1;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << "location " << location;
    }
}

// After a context loss the generated fixed-function programs' names may already belong to objects
// the reload made: the reload forgets them instead of deleting by name.
TEST_F(GLES20DeviceTest, AReloadForgetsFixedFunctionProgramsWithoutDeletingTheirNames)
{
    // The key describes the current state with fog off; asking the cache for it generates a
    // program, so there is something to lose.
    FixedFunctionStateGLES key;
    GfxFogParams fog;
    fog.fogMode = kFogDisabled;
    BuildFixedFunctionStateGLES(State20(), fog, key);
    FixedFunctionProgramCacheGLES& cache = GetFixedFunctionProgramCache(200);
    const GLuint lost = cache.Get(key).GetGLProgram();
    ASSERT_NE(lost, 0u);
    // GL puts off deleting a program that is in use. Switching to another one first lets the
    // deletion below take effect at once and free the name.
    glUseProgram(m_Program);
    // As the lost context did: the names are free for new objects.
    GLuint shaders[2] = {0, 0};
    GLsizei attached = 0;
    // The shaders are looked up while still attached. Deleting them now only marks them, and they
    // go away when the deleted program lets go of them.
    glGetAttachedShaders(lost, 2, &attached, shaders);
    for (GLsizei i = 0; i < attached; ++i)
        glDeleteShader(shaders[i]);
    glDeleteProgram(lost);
    // GL is free to hand out the released names again, so several programs are created to make it
    // likely that one of them gets the lost program's name.
    std::vector<GLuint> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(glCreateProgram());
    m_Device->ReloadResources(); // deleting the lost names would log a GL error (checked on tear-down)
    // The cache must be empty, so that later draws generate new programs instead of using the lost
    // name.
    EXPECT_EQ(cache.GetProgramCount(), 0u);
    for (GLuint program : fresh)
    {
        // If the reload had deleted by name, a new program that took over the lost name would be
        // gone by now.
        EXPECT_TRUE(glIsProgram(program)) << program;
        glDeleteProgram(program);
    }
}
