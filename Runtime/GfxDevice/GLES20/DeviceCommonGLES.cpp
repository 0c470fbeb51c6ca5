/*
 * Turns engine render-state descriptions into OpenGL ES calls while remembering what GL was last
 * told, so that unchanged values are mostly skipped. Setters for blend, depth, stencil, raster and
 * scissor state talk to GL at once, whereas matrices, lights, fog, material colours and programs
 * are stored until PrepareDrawState, which refreshes the world-view matrix, fills the shader
 * values, has a program applied through the service table and uploads its matrices. The remembered
 * values live in one DeviceStateGLES20 block and are good only while nothing else changes GL;
 * InvalidateState makes them unknown again, and ReloadResources ends with it after a lost context.
 * A view must be set before the world matrix that goes with it, because setting the view resets
 * the world to identity.
 */
#include "Runtime/GfxDevice/GLES20/DeviceCommonGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Hooks into the program code. Entries may be null, so each use below tests the pointer first and
// falls back to doing nothing or to a simpler path.
GLESProgramServices g_ProgramServices = GetDefaultGLESProgramServices();
// The state block that the free functions without a device argument work on. It is null when no
// device is current; Destroy clears it if it still points at the device being destroyed, so
// another device's block stays current.
DeviceStateGLES20* g_CurrentState = nullptr;

// Soft limit for one immediate batch: ImmediateVertex goes past it until the current primitive is
// whole. 2044 is a multiple of 4, so quads are cut exactly there, while triangles run on to 2046.
constexpr int kMaxImmediateVertices = 2044;
constexpr int kQuadPatternQuads = 2048;

// The tables are indexed by the engine's enum values, so their order must follow the enums. The
// sizes come from the enum counts: a value added to an enum without an entry here gets 0 from the
// initialiser, not a compile error.
const GLenum kCompareFunctions[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                              GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendModes[kBlendCount] = {GL_ZERO,
                                         GL_ONE,
                                         GL_DST_COLOR,
                                         GL_SRC_COLOR,
                                         GL_ONE_MINUS_DST_COLOR,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_COLOR,
                                         GL_DST_ALPHA,
                                         GL_ONE_MINUS_DST_ALPHA,
                                         GL_SRC_ALPHA_SATURATE,
                                         GL_ONE_MINUS_SRC_ALPHA};
// Minimum and maximum have to stay at the end, because SetBlendState recognises them by comparing
// with kBlendOpMin.
const GLenum kBlendOps[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT,
                                         GL_MAX_EXT};

// Out-of-range values from a description fall back to the first entry instead of reading past a table.
template <size_t N> GLenum Translate(const GLenum (&table)[N], uint32_t value)
{
    // The table size is deduced from the array, so the bound cannot drift from the table. A
    // negative value converted to uint32_t becomes very large and lands on the fallback too.
    return value < N ? table[value] : table[0];
}

void Set4(float* out, const float* in, float alpha)
{
    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = alpha;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Gives a * b without changing either input; with column vectors b takes effect first, as in
    // projection * view.
    Matrix4x4f result = a;
    result *= b;
    return result;
}

// Normals and inverses of uniformly scaled geometry undo the scale the inverse-scale carries.
Matrix4x4f ScaledUpper3x3(const Matrix4x4f& matrix, int normalization, float scale)
{
    // Works on a copy and leaves the translation column alone. For a matrix that scales by 2 and a
    // scale argument of 0.5, the upper 3x3 becomes a pure rotation. With any other normalization
    // mode the matrix comes back unchanged.
    Matrix4x4f result = matrix;
    if (normalization == kUniformScaleTransform)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                result.Get(row, column) *= scale;
    return result;
}
} // namespace

void SetGLESProgramServices(const GLESProgramServices& services)
{
    g_ProgramServices = services;
}

DeviceStateGLES20* GetCurrentDeviceStateGLES()
{
    return g_CurrentState;
}

void SetCurrentDeviceStateGLES(DeviceStateGLES20* state)
{
    g_CurrentState = state;
}

void SetHasVertexColors(bool hasColors)
{
    // Without a current state the value is dropped, and GetHasVertexColors then answers true, the
    // same value a reset gives.
    if (g_CurrentState)
        g_CurrentState->hasVertexColors = hasColors;
}

bool GetHasVertexColors()
{
    return !g_CurrentState || g_CurrentState->hasVertexColors;
}

GLuint GetGLTextureNameGLES(TextureID texture)
{
    // Names are made on first use: zero in the map means that no GL texture exists yet for this
    // ID. A new name is recorded before it is returned, so later calls and DeleteTexture find the
    // same one.
    intptr_t name = LookupTextureIDMap(texture);
    if (name == 0)
    {
        GLuint made = 0;
        GLES_CHK(glGenTextures(1, &made));
        name = intptr_t(made);
        InsertTextureIDMap(texture, name);
    }
    return GLuint(name);
}

void DestroyGpuProgramGLES(ShaderLabSubProgram* subProgram)
{
    const GpuProgramServices& services = GetGpuProgramServices();
    if (subProgram && services.destroySubProgram)
        services.destroySubProgram(subProgram);
}

void TextureUnitStateGLES::Reset()
{
    // The -1 entries mean "not known". RecordTextureBinding looks for texGen == -1 to give a unit
    // a proper mode when a texture arrives before any texture transform.
    matrix.SetIdentity();
    for (float& c : envColor)
        c = -1.0f;
    textureName = -1;
    colorCombiner = alphaCombiner = -1;
    dimension = kTexDimNone;
    texGen = -1;
    identityMatrix = true;
    projectedMatrix = texGenUsesPosition = texGenUsesNormal = false;
}

void SetTexGen(TextureUnitStateGLES& unit, int mode)
{
    // Updates the unit alone. The device-wide texGenPositionMask and texGenNormalMask repeat these
    // two flags as bits, so a caller that changes the mode has to refresh its bit as well.
    unit.texGen = mode;
    unit.texGenUsesPosition = mode == kTexGenObject || mode == kTexGenEyeLinear;
    unit.texGenUsesNormal = mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

void ResetImmediateMode(DeviceStateGLES20& state)
{
    // Deletes the GL buffer, so the context that owns it must be current. After a context loss the
    // name has to be zeroed beforehand, as ReloadResources does, or this would delete whatever
    // object has the name now.
    if (state.quadIndexBuffer)
    {
        // The high bits set the buffer's key apart from plain small numbers. ReloadResources
        // builds its key the same way, and the two must stay equal.
        UnregisterAllocationSite(uintptr_t(state.quadIndexBuffer | 0xC0000000u));
        GLES_CHK(glDeleteBuffers(1, &state.quadIndexBuffer));
        state.quadIndexBuffer = 0;
    }
    state.immediateVertices.clear();
    std::memset(&state.immediateCurrent, 0, sizeof(state.immediateCurrent));
}

void ApplyFrontFace(const DeviceStateGLES20& state)
{
    // The two flips cancel out: with both set or both clear the front face is clockwise, with just
    // one set it is counter-clockwise.
    GLES_CHK(glFrontFace(state.windingFlip != state.frontFaceFlip ? GL_CCW : GL_CW));
}

// The reset of the device state: every cached GL value becomes unknown, and what feeds the
// fixed-function key goes back to its start.
void InvalidateFixedFunctionState(DeviceStateGLES20& state)
{
    // The values chosen from here on are ones no normal setting equals, so the next setter sees a
    // difference and calls GL. The blend and stencil pointers are not cleared here; alphaRef and
    // stencilRef at -1 are what take SetBlendState and SetStencilState past their early returns.
    state.alphaRef = -1.0f;
    state.colorMaterialMode = 255;
    state.lightingEnabled = state.separateSpecular = false;
    state.alphaFunc = 255;
    state.blendEnabled = -1;
    for (GLenum& factor : state.blendFactors)
        factor = GLenum(-1);
    state.blendEquations[0] = state.blendEquations[1] = GLenum(-1);
    state.cullMode = state.normalization = state.scissorEnabled = state.colorMask = state.activeTextureUnit =
        state.stencilRef = -1;
    for (float* colour : {state.ambient, state.diffuse, state.specular, state.emissive, state.sceneAmbient,
                          state.currentColor})
        for (int i = 0; i < 4; ++i)
            colour[i] = -1.0f;
    state.shininess = -1.0f;
    state.polygonOffset[0] = state.polygonOffset[1] = -1000.0f;
    for (TextureUnitStateGLES& unit : state.textureUnits)
        unit.Reset();
    state.activeTextureUnits = state.combinerStageCount = 0;
    state.texGenPositionMask = state.texGenNormalMask = 0;
    state.lightCount = 0;
    for (int& type : state.lightTypes)
        type = 1;
    // The flips are inputs, not copies of GL values, so there is no "unknown" to store for them.
    // The front face is sent right away instead, with frontFaceFlip keeping its present value.
    state.windingFlip = false;
    ApplyFrontFace(state);
    state.hasVertexColors = true;
    state.activeProgram = nullptr;
    state.activeParams = nullptr;
    state.paramBuffer.clear();
    InvalidateCurrentGLProgram();
    // Just the stored rectangles are zeroed. GL keeps its viewport and scissor box until the next
    // SetViewport or SetScissorRect, and the getters report zeros until then.
    for (int i = 0; i < 4; ++i)
        state.viewport[i] = state.scissorRect[i] = 0;
    ResetImmediateMode(state);
    // Drops the uniform locations IndicesOfBoundProgram collected, so a GL program name that now
    // belongs to another program is queried afresh.
    state.externalProgramIndices.clear();
    ResetVertexAttribsGLES2();
}

DeviceCommonGLES::DeviceCommonGLES(GfxThreadableDevice& device, DeviceStateGLES20& state,
                                   const DeviceBaseStateGLES& base)
    : m_Device(device), m_State(state), m_Base(base), m_Values(device.GetBuiltinParamValues())
{
}

void DeviceCommonGLES::MakeQuadIndices()
{
    // Builds the index pattern that draws quads as two triangles each. Quad 1 starts at vertex 4
    // and gets 5, 6, 4, 6, 7, 4. The last quad starts at 2047 * 4 = 8188, so the highest index,
    // 8191, fits 16 bits easily. The array belongs to the state block and is freed by Destroy;
    // calling this twice without a Destroy between would lose the first one.
    m_State.quadIndices =
        static_cast<uint16_t*>(VANTU_MALLOC(kMemGfxDevice, kQuadPatternQuads * 6 * sizeof(uint16_t)));
    for (int q = 0; q < kQuadPatternQuads; ++q)
    {
        const uint16_t base = uint16_t(q * 4);
        const uint16_t pattern[6] = {1, 2, 0, 2, 3, 0};
        for (int i = 0; i < 6; ++i)
            m_State.quadIndices[q * 6 + i] = uint16_t(base + pattern[i]);
    }
}

void DeviceCommonGLES::Destroy()
{
    // GL objects go first, while the state block is still whole and may still be the current one.
    // The pointers are nulled after freeing, so nothing is left pointing at freed memory.
    DeleteFixedFunctionPrograms();
    InvalidateCurrentGLProgram();
    delete m_State.dynamicVBO;
    m_State.dynamicVBO = nullptr;
    ResetImmediateMode(m_State);
    VANTU_FREE(kMemGfxDevice, m_State.quadIndices);
    m_State.quadIndices = nullptr;
    if (GetCurrentDeviceStateGLES() == &m_State)
        SetCurrentDeviceStateGLES(nullptr);
}

void DeviceCommonGLES::InvalidateState(void (*resetBlock)(DeviceStateGLES20& state),
                                       void (*makeTargetCurrent)(GfxDevice& device))
{
    // Puts everything the device remembers back to a start from which the next setters reach GL.
    // resetBlock does the part that concerns the state block; the lines after it rely on that
    // having run, since they set fields a reset might overwrite.
    GfxFogParams& fog = m_Base.fog;
    fog.fogMode = kFogUnknown;
    for (float& c : fog.color)
        c = -1.0f;
    fog.start = fog.end = fog.density = -1.0f;

    resetBlock(m_State);

    // All three dirty bits: 1 for the world matrix, 2 for the view, 4 for the projection. The next
    // GetWorldViewMatrix or PrepareDrawState therefore multiplies again.
    m_State.transformDirty = 7;
    m_State.currentRasterState = nullptr;
    if (makeTargetCurrent)
        makeTargetCurrent(m_Device);

    // SetDepthState sends the differences between the old and the new state object, so it needs an
    // object that matches GL exactly. This one, with test and writes off, is recorded as current
    // and the calls below bring GL into line with it. If one of the two changes, the other must
    // follow.
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    m_State.currentDepthState = static_cast<const DeviceDepthStateGLES*>(m_Device.CreateDepthState(depth));
    GLES_CHK(glDepthFunc(GL_NEVER));
    GLES_CHK(glDisable(GL_DEPTH_TEST));
    GLES_CHK(glDepthMask(GL_FALSE));

    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // Relies on the material parameters from emission to shininess having consecutive enum values;
    // one inserted between them would be set to 1 as well.
    for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
        values.SetVectorParam(i, 1, 1, 1, 1);
    for (int i : {int(kShaderVecFFAlphaTestRef), int(kShaderVecFFFogColor), int(kShaderVecFFFogParams)})
        values.SetVectorParam(i, 0, 0, 0, 0);
    values.SetVectorParam(kShaderVecFFColor, 1, 1, 1, 1);
    for (int i = 0; i < 8; ++i)
        values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, 0, 0, 0, 0);
}

void DeviceCommonGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil,
                             bool hasColor)
{
    // A target without a colour buffer (a depth texture) has no colour to clear.
    if (!hasColor)
        clearFlags &= ~uint32_t(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // glClear obeys the colour mask, so a partial mask left by the last blend state would keep
        // some channels from being cleared.
        if (m_State.colorMask != 15)
        {
            GLES_CHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
            m_State.colorMask = 15;
            m_State.currentBlendState = nullptr; // the next blend state re-applies its mask
        }
        GLES_CHK(glClearColor(color[0], color[1], color[2], color[3]));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // glClear also obeys the depth mask, so writes are turned on first. The matching state
        // object becomes current, which lets the next SetDepthState work out correctly what it has
        // to change, for example switching writes off again.
        GfxDepthState clearDepth;
        clearDepth.depthWrite = 1;
        clearDepth.depthFunc = kFuncDisabled;
        m_State.currentDepthState =
            static_cast<const DeviceDepthStateGLES*>(m_Device.CreateDepthState(clearDepth));
        GLES_CHK(glDepthFunc(GL_NEVER));
        GLES_CHK(glDisable(GL_DEPTH_TEST));
        GLES_CHK(glDepthMask(GL_TRUE));
        GLES_CHK(glClearDepthf(depth));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        GLES_CHK(glClearStencil(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // With no flag left, for instance a colour-only clear on a target without colour, bits is 0
    // and the call clears nothing.
    GLES_CHK(glClear(bits));
}

const DeviceBlendState* DeviceCommonGLES::CreateBlendState(const GfxBlendState& state)
{
    // Equal descriptions share one map entry, and that makes the pointer comparison in
    // SetBlendState meaningful. Callers and the state block keep the returned pointer, so an entry
    // must neither move nor be erased while it is in use. The other three Create methods follow
    // the same scheme.
    GfxBlendState key = state;
    auto inserted = m_State.blendStates.try_emplace(key);
    if (inserted.second)
        inserted.first->second.sourceState = state;
    return &inserted.first->second;
}

const DeviceDepthState* DeviceCommonGLES::CreateDepthState(const GfxDepthState& state)
{
    auto inserted = m_State.depthStates.try_emplace(state);
    if (inserted.second)
    {
        inserted.first->second.sourceState = state;
        // Translated once at creation, so SetDepthState can hand the value straight to GL.
        // sourceState keeps the engine's value, which is what tells a disabled test from an
        // enabled one.
        inserted.first->second.depthFunc = Translate(kCompareFunctions, state.depthFunc);
    }
    return &inserted.first->second;
}

const DeviceStencilState* DeviceCommonGLES::CreateStencilState(const GfxStencilState& state)
{
    auto inserted = m_State.stencilStates.try_emplace(state);
    if (inserted.second)
    {
        // Front and back are both translated even if the device ends up using the front values
        // alone; SetStencilState makes that choice.
        DeviceStencilStateGLES& s = inserted.first->second;
        s.sourceState = state;
        s.stencilFuncFront = Translate(kCompareFunctions, state.stencilFuncFront);
        s.stencilFailOpFront = Translate(kStencilOps, state.stencilFailOpFront);
        s.stencilZFailOpFront = Translate(kStencilOps, state.stencilZFailOpFront);
        s.stencilPassOpFront = Translate(kStencilOps, state.stencilPassOpFront);
        s.stencilFuncBack = Translate(kCompareFunctions, state.stencilFuncBack);
        s.stencilFailOpBack = Translate(kStencilOps, state.stencilFailOpBack);
        s.stencilZFailOpBack = Translate(kStencilOps, state.stencilZFailOpBack);
        s.stencilPassOpBack = Translate(kStencilOps, state.stencilPassOpBack);
    }
    return &inserted.first->second;
}

const DeviceRasterState* DeviceCommonGLES::CreateRasterState(const GfxRasterState& state)
{
    auto inserted = m_State.rasterStates.try_emplace(state);
    if (inserted.second)
        inserted.first->second.sourceState = state;
    return &inserted.first->second;
}

void DeviceCommonGLES::SetBlendState(const DeviceBlendState* state, float alphaRef, bool hasColor,
                                     bool multisampled)
{
    // The reference is part of the test because it comes with the call and not with the state
    // object: the same state with a new alphaRef still has to go through.
    if (state == m_State.currentBlendState && alphaRef == m_State.alphaRef)
        return;
    m_State.currentBlendState = state;
    if (!state)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GfxBlendState& desc = state->sourceState;
    // These factors replace the target with the source, so blending can be switched off. The
    // remembered factors and equations stay as they are meanwhile, and turning blending on again
    // sends just what differs.
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;

    // Bit 8 is red, 4 green, 2 blue and 1 alpha: a mask of 14 writes colour and leaves alpha
    // alone. A target without colour gets 0 whatever the state asks for.
    int mask = hasColor ? int(desc.renderTargetWriteMask & 15) : 0;
    if (caps.gles.colorMaskWorkaround && mask != 0 && mask != 15 && !blendOff && multisampled)
        mask = 15; // partial masks with blending into multisampled targets draw wrongly there
    // The mask forced off belongs to this target, not to the state: the next set of the same
    // state on a target with colour must send the state's own mask again.
    if (!hasColor)
        m_State.currentBlendState = nullptr;
    if (mask != m_State.colorMask)
    {
        GLES_CHK(glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0));
        m_State.colorMask = mask;
    }

    if (blendOff)
    {
        if (m_State.blendEnabled != 0)
        {
            GLES_CHK(glDisable(GL_BLEND));
            m_State.blendEnabled = 0;
        }
    }
    else
    {
        const GLenum factors[4] = {
            Translate(kBlendModes, desc.srcBlend), Translate(kBlendModes, desc.dstBlend),
            Translate(kBlendModes, desc.srcBlendAlpha), Translate(kBlendModes, desc.dstBlendAlpha)};
        // The array is compared and copied as raw bytes, so factors and m_State.blendFactors must
        // keep the same order: source, destination, source alpha, destination alpha.
        if (std::memcmp(factors, m_State.blendFactors, sizeof(factors)) != 0)
        {
            GLES_CHK(glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]));
            std::memcpy(m_State.blendFactors, factors, sizeof(factors));
        }
        const GLenum rgb = Translate(kBlendOps, desc.blendOp);
        const GLenum alpha = Translate(kBlendOps, desc.blendOpAlpha);
        // Without min/max support the equation is left unsent and also unrecorded, so the stored
        // pair still tells what GL really uses.
        const bool usesMinMax = desc.blendOp >= kBlendOpMin || desc.blendOpAlpha >= kBlendOpMin;
        if ((rgb != m_State.blendEquations[0] || alpha != m_State.blendEquations[1]) &&
            (caps.hasBlendMinMax || !usesMinMax))
        {
            GLES_CHK(glBlendEquationSeparate(rgb, alpha));
            m_State.blendEquations[0] = rgb;
            m_State.blendEquations[1] = alpha;
        }
        if (m_State.blendEnabled != 1)
        {
            GLES_CHK(glEnable(GL_BLEND));
            m_State.blendEnabled = 1;
        }
    }

    // On devices with this flag, "greater than" with a reference of 0.01 or less is handled as no
    // alpha test at all. A reference of 0.005 is therefore dropped, while 0.5 is kept.
    uint32_t function = desc.alphaTest;
    if (caps.gles.skipNearZeroAlphaTest && function == kFuncGreater && alphaRef <= 0.01f)
        function = kFuncDisabled;
    if (caps.gles.hasAlphaTestQCOM && (function != m_State.alphaFunc || alphaRef != m_State.alphaRef))
    {
        const GLExtensionEntryPoints& entry = GetGLExtensionEntryPoints();
        if (function != kFuncDisabled)
        {
            GLES_CHK(entry.glAlphaFuncQCOM(Translate(kCompareFunctions, function), alphaRef));
            GLES_CHK(glEnable(0x0BC0)); // GL_ALPHA_TEST_QCOM
        }
        else
            GLES_CHK(glDisable(0x0BC0));
    }
    // Stored whether or not the extension exists: PrepareDrawState passes alphaRef on to the
    // shader values, and the early return at the top compares against it. It has to come after the
    // extension test, which still needs the old values.
    m_State.alphaFunc = uint8_t(function);
    m_State.alphaRef = alphaRef;
}

void DeviceCommonGLES::SetDepthState(const DeviceDepthState* state)
{
    // A null state is ignored and the current one stays in force, unlike in SetBlendState and
    // SetStencilState, where null makes the device forget its current state.
    if (state == m_State.currentDepthState || !state)
        return;
    const DeviceDepthStateGLES* next = static_cast<const DeviceDepthStateGLES*>(state);
    const DeviceDepthStateGLES* previous = m_State.currentDepthState;
    m_State.currentDepthState = next;
    // Sends the difference between two state objects. Going from a disabled test to less-equal
    // enables the test and sets the function; from less-equal to less just the function is sent;
    // to a disabled test nothing but the disable is sent. Without a previous object everything is
    // sent.
    if (!previous || next->sourceState.depthFunc != previous->sourceState.depthFunc)
    {
        if (next->sourceState.depthFunc == kFuncDisabled)
            GLES_CHK(glDisable(GL_DEPTH_TEST));
        else
        {
            if (!previous || previous->sourceState.depthFunc == kFuncDisabled)
                GLES_CHK(glEnable(GL_DEPTH_TEST));
            GLES_CHK(glDepthFunc(next->depthFunc));
        }
    }
    if (!previous || next->sourceState.depthWrite != previous->sourceState.depthWrite)
        GLES_CHK(glDepthMask(next->sourceState.depthWrite ? GL_TRUE : GL_FALSE));
}

void DeviceCommonGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is part of the comparison because it is given per call. When anything
    // differs the whole stencil setup is sent again, with no check of single values.
    if (state == m_State.currentStencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.currentStencilState = state;
    if (!state)
        return;
    const DeviceStencilStateGLES& s = *static_cast<const DeviceStencilStateGLES*>(state);
    const GfxStencilState& desc = s.sourceState;
    if (desc.stencilEnable)
        GLES_CHK(glEnable(GL_STENCIL_TEST));
    else
        GLES_CHK(glDisable(GL_STENCIL_TEST));
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        GLES_CHK(glStencilFuncSeparate(GL_FRONT, s.stencilFuncFront, stencilRef, desc.readMask));
        GLES_CHK(
            glStencilOpSeparate(GL_FRONT, s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront));
        GLES_CHK(glStencilFuncSeparate(GL_BACK, s.stencilFuncBack, stencilRef, desc.readMask));
        GLES_CHK(
            glStencilOpSeparate(GL_BACK, s.stencilFailOpBack, s.stencilZFailOpBack, s.stencilPassOpBack));
    }
    else
    {
        // Without separate faces the front settings serve both sides, and the back settings of the
        // description have no effect.
        GLES_CHK(glStencilFunc(s.stencilFuncFront, stencilRef, desc.readMask));
        GLES_CHK(glStencilOp(s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront));
    }
    GLES_CHK(glStencilMask(desc.writeMask));
    m_State.stencilRef = stencilRef;
}

void DeviceCommonGLES::SetRasterState(const DeviceRasterState* state)
{
    if (!state)
    {
        m_State.currentRasterState = nullptr;
        return;
    }
    // The same object again costs one comparison; InvalidateState forgets the pointer, so after
    // it the next set reaches GL.
    if (state == m_State.currentRasterState)
        return;
    m_State.currentRasterState = state;
    const GfxRasterState& desc = state->sourceState;
    // Cull mode and depth bias are compared by value as well, since two different raster states
    // often share them and a new pointer alone need not cost a GL call.
    if (int(desc.cullMode) != m_State.cullMode)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            GLES_CHK(glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT));
            GLES_CHK(glEnable(GL_CULL_FACE));
        }
        else
            GLES_CHK(glDisable(GL_CULL_FACE));
        m_State.cullMode = int(desc.cullMode);
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    // Leaves the whole method, so this must stay the last section: anything added below would be
    // skipped whenever the bias is unchanged.
    if (factor == m_State.polygonOffset[0] && units == m_State.polygonOffset[1])
        return;
    GLES_CHK(glPolygonOffset(factor, units));
    if (factor == 0.0f && units == 0.0f)
        GLES_CHK(glDisable(GL_POLYGON_OFFSET_FILL));
    else
        GLES_CHK(glEnable(GL_POLYGON_OFFSET_FILL));
    m_State.polygonOffset[0] = factor;
    m_State.polygonOffset[1] = units;
}

void DeviceCommonGLES::SetFrontFaceFlip(bool flip)
{
    // One of two independent reasons to turn the front face; the other is the winding flip from
    // SetNormalizationAndWinding. ApplyFrontFace combines them, so neither setter may call
    // glFrontFace with its own flag alone.
    if (flip == m_State.frontFaceFlip)
        return;
    m_State.frontFaceFlip = flip;
    ApplyFrontFace(m_State);
}

void DeviceCommonGLES::SetNormalizationAndWinding(int normalization, bool flipWinding)
{
    // The normalization mode is just stored here and takes effect in UploadPerDrawMatrices. It is
    // set before the early return because it can change while the winding stays the same.
    m_State.normalization = normalization;
    if (flipWinding == m_State.windingFlip)
        return;
    m_State.windingFlip = flipWinding;
    ApplyFrontFace(m_State);
}

void DeviceCommonGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The product with the view is left until GetWorldViewMatrix or PrepareDrawState needs it, so
    // several changes between two draws cost one multiplication.
    m_State.worldMatrix = matrix;
    m_State.transformDirty |= 1;
}

void DeviceCommonGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Marks world and view together, as the world matrix is reset below. The view-projection
    // product uses the projection stored at this moment, so the projection has to be set first; a
    // world matrix set before this call is lost.
    m_State.transformDirty |= 3;
    m_Values.SetMatrixParam(kShaderMatView, matrix);
    m_Values.SetMatrixParam(kShaderMatViewProj, Multiply(m_Values.GetMatrixParam(kShaderMatProj), matrix));
    m_State.worldMatrix.SetIdentity();
}

void DeviceCommonGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projectionMatrix = matrix;
    m_Values.SetMatrixParam(kShaderMatProj, matrix);
    m_State.transformDirty |= 4;
}

void DeviceCommonGLES::GetWorldViewMatrix(Matrix4x4f& out)
{
    // Clears the world and view bits after multiplying but leaves bit 4, the projection's, since
    // the projection has no part in this product. PrepareDrawState does the same refresh, and
    // whichever runs first saves the other the work.
    if (m_State.transformDirty & 3)
    {
        m_State.worldViewMatrix = Multiply(m_Values.GetMatrixParam(kShaderMatView), m_State.worldMatrix);
        m_State.transformDirty &= ~3u;
    }
    out = m_State.worldViewMatrix;
}

const Matrix4x4f& DeviceCommonGLES::GetViewMatrix() const
{
    return m_Values.GetMatrixParam(kShaderMatView);
}

void DeviceCommonGLES::SetFFLighting(bool lighting, bool separateSpecular, int colorMaterialMode)
{
    m_State.lightingEnabled = lighting;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterialMode = uint8_t(colorMaterialMode);
}

void DeviceCommonGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                   const float emissive[4], float shininess)
{
    // Alpha is forced to 1 for all colours but diffuse, whose alpha is kept. Shininess comes in as
    // 0 to 1 and is stored as an exponent from 0 to 128, so 0.5 becomes 64 and anything above 1
    // ends at 128. PrepareDrawState passes these on only while lighting is enabled.
    Set4(m_State.ambient, ambient, 1.0f);
    Set4(m_State.diffuse, diffuse, diffuse[3]);
    Set4(m_State.specular, specular, 1.0f);
    Set4(m_State.emissive, emissive, 1.0f);
    m_State.shininess = 128.0f * std::clamp(shininess, 0.0f, 1.0f);
}

void DeviceCommonGLES::SetColor(const float color[4])
{
    // Kept in two places: currentColor feeds the fixed-function colour in PrepareDrawState, and
    // the immediate colour goes into the vertices added from now on.
    std::memcpy(m_State.currentColor, color, sizeof(m_State.currentColor));
    m_Device.ImmediateColor(color[0], color[1], color[2], color[3]);
}

void DeviceCommonGLES::SetAmbient(const float color[4])
{
    std::memcpy(m_State.sceneAmbient, color, sizeof(m_State.sceneAmbient));
    m_Values.SetVectorParam(kShaderVecLightModelAmbient, color[0], color[1], color[2], color[3]);
}

void DeviceCommonGLES::SetLight(int index, const GfxVertexLight& light)
{
    // Four vertex lights are supported; other indices are ignored. The type is remembered in the
    // state block beside the shader values, and lightCount is set separately by DisableLights.
    if (index < 0 || index > 3)
        return;
    m_State.lightTypes[index] = light.type;
    SetupVertexLightParams(m_Device, index, light);
}

void DeviceCommonGLES::DisableLights(int firstLight)
{
    // firstLight is the number of lights that stay on. With 2, slots 2 and 3 turn black and get a
    // fixed direction along z, so a program that still loops over all four adds nothing for them.
    m_State.lightCount = std::min(firstLight, GetGraphicsCaps().maxLights);
    for (int i = std::max(m_State.lightCount, 0); i < 4; ++i)
    {
        m_Values.SetVectorParam(kShaderVecLightPosition0 + i, 0, 0, 1, 0);
        m_Values.SetVectorParam(kShaderVecLightColor0 + i, 0, 0, 0, 0);
    }
}

void DeviceCommonGLES::SetFog(const GfxFogParams& fog)
{
    m_Base.fog = fog;
}

void DeviceCommonGLES::DisableFog()
{
    // Colour, start and end stay as they were. A fog mode of "unknown" left by InvalidateState
    // also differs from disabled and is replaced here.
    if (m_Base.fog.fogMode != kFogDisabled)
    {
        m_Base.fog.fogMode = kFogDisabled;
        m_Base.fog.density = 0.0f;
    }
}

void DeviceCommonGLES::SetViewport(int x, int y, int width, int height)
{
    // Sent to GL every time, with no comparison; the copy is there for GetViewport, which can then
    // answer without asking GL.
    m_State.viewport[0] = x, m_State.viewport[1] = y, m_State.viewport[2] = width,
    m_State.viewport[3] = height;
    GLES_CHK(glViewport(x, y, width, height));
}

void DeviceCommonGLES::GetViewport(int out[4]) const
{
    std::memcpy(out, m_State.viewport, sizeof(m_State.viewport));
}

void DeviceCommonGLES::SetScissorRect(int x, int y, int width, int height)
{
    // Only the enable is cached. The rectangle goes to GL on each call, and it remains stored
    // after DisableScissor, so GetScissorRect still reports the last one.
    if (m_State.scissorEnabled != 1)
    {
        GLES_CHK(glEnable(GL_SCISSOR_TEST));
        m_State.scissorEnabled = 1;
    }
    m_State.scissorRect[0] = x, m_State.scissorRect[1] = y, m_State.scissorRect[2] = width,
    m_State.scissorRect[3] = height;
    GLES_CHK(glScissor(x, y, width, height));
}

void DeviceCommonGLES::DisableScissor()
{
    if (m_State.scissorEnabled != 0)
    {
        GLES_CHK(glDisable(GL_SCISSOR_TEST));
        m_State.scissorEnabled = 0;
    }
}

void DeviceCommonGLES::GetScissorRect(int out[4]) const
{
    std::memcpy(out, m_State.scissorRect, sizeof(m_State.scissorRect));
}

TextureCombinersHandle* DeviceCommonGLES::CreateTextureCombiners(int count, const TexEnvRecord* texEnvs)
{
    // With 16 attributes, 12 stages pass (12 + 3 = 15) and 13 are refused (13 + 3 = 16). Callers
    // must expect null; SetTextureCombiners accepts it and does nothing.
    if (count < 0 || count + 3 >= GetGraphicsCaps().gles.maxAttributes)
        return nullptr; // every stage needs a texture-coordinate input besides position, colour and normal
    if (g_ProgramServices.createTextureCombiners)
        return g_ProgramServices.createTextureCombiners(count, texEnvs);
    TextureCombinersHandle* handle = new TextureCombinersHandle();
    // This fallback handle keeps the texEnvs pointer and not a copy, so the caller's array has to
    // live as long as the handle.
    handle->count = count;
    handle->texEnvs = texEnvs;
    return handle;
}

void DeviceCommonGLES::DeleteTextureCombiners(TextureCombinersHandle*& handle)
{
    delete handle;
    handle = nullptr;
}

void DeviceCommonGLES::SetTextureCombiners(TextureCombinersHandle* handle,
                                           const ShaderPropertySheet* properties)
{
    // Resolves every stage against the property sheet into plain values, then hands them to the
    // device's threadable form. The two arrays are local, so the receiver has to use or copy them
    // before it returns. Stages without a resolver keep a zero colour.
    if (!handle)
        return;
    const int count = std::min(handle->count, GetGraphicsCaps().maxTexCoords);
    std::vector<TexEnvData> data(size_t(std::max(count, 0)));
    std::vector<float[4]> colors(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        for (float& c : colors[size_t(i)])
            c = 0.0f;
        if (g_ProgramServices.resolveCombinerStage)
            g_ProgramServices.resolveCombinerStage(*handle, i, properties, data[size_t(i)],
                                                   colors[size_t(i)]);
    }
    m_Device.SetTextureCombinersThreadable(handle, data.data(), colors.data());
}

void DeviceCommonGLES::SetActiveTextureUnit(int unit)
{
    if (unit != m_State.activeTextureUnit)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0 + GLenum(unit)));
        m_State.activeTextureUnit = unit;
    }
}

void DeviceCommonGLES::SetTextureCombinersThreadable(TextureCombinersHandle* handle,
                                                     const TexEnvData* texEnvData,
                                                     const float (*texColors)[4])
{
    // Installs the fixed-function stages for the coming draws. A null handle gives zero stages,
    // which is the way to switch all of them off. The arrays must hold at least count entries, the
    // same limit SetTextureCombiners applies when it fills them.
    const int count = std::min(handle ? handle->count : 0, GetGraphicsCaps().maxTexCoords);
    m_State.activeTextureUnits = m_State.combinerStageCount = count;
    for (int i = 0; i < count; ++i)
    {
        ApplyTexEnvData(i, i, texEnvData[i]);
        std::memcpy(m_State.textureUnits[i].envColor, texColors[i], sizeof(float) * 4);
        // Every pass comes from CreateTextureCombiners, which makes the GLES form with codes.
        const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(handle);
        m_State.textureUnits[i].colorCombiner = int(combiners->colorCombiners[i]);
        m_State.textureUnits[i].alphaCombiner = int(combiners->alphaCombiners[i]);
    }
    // Units past the last stage lose their texgen bits; otherwise a unit from an earlier pass
    // would keep demanding positions or normals from the vertex data.
    for (int i = count; i < GetGraphicsCaps().maxTexCoords && i < 16; ++i)
    {
        m_State.texGenPositionMask &= ~(1u << i);
        m_State.texGenNormalMask &= ~(1u << i);
    }
    // Without an active program, PrepareDrawState takes the fixed-function path, so setting
    // combiners replaces a program set earlier by SetShadersThreadable.
    m_State.activeProgram = nullptr;
    SetActiveTextureUnit(0);
}

void DeviceCommonGLES::RecordTextureBinding(int unit, int name, TextureDimension dimension)
{
    // Does the bookkeeping for a binding and makes no GL call itself. The unit is used directly as
    // an index and a shift count, so callers must pass one that lies within textureUnits.
    // activeTextureUnits can grow here but not shrink; SetTextureCombinersThreadable sets it anew.
    TextureUnitStateGLES& state = m_State.textureUnits[unit];
    m_State.activeTextureUnits = std::max(m_State.activeTextureUnits, unit + 1);
    state.textureName = name;
    state.dimension = dimension;
    if (state.texGen == -1)
        SetTexGen(state, kTexGenNone);
    const uint32_t bit = 1u << unit;
    m_State.texGenPositionMask =
        state.texGenUsesPosition ? m_State.texGenPositionMask | bit : m_State.texGenPositionMask & ~bit;
    m_State.texGenNormalMask =
        state.texGenUsesNormal ? m_State.texGenNormalMask | bit : m_State.texGenNormalMask & ~bit;
}

void DeviceCommonGLES::SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                        int anisoLevel, bool hasMipMap, GLenum target)
{
    // Makes sure that a GL name exists before the texture is bound; the returned name itself is
    // not needed.
    GetGLTextureNameGLES(texture);
    m_Device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    // glTexParameteri acts on the texture bound to the target, hence the bind above and the unbind
    // at the end. A target of 0 skips the parameters but still goes through both.
    if (target)
    {
        const GraphicsCapabilities& caps = GetGraphicsCaps();
        if (caps.hasAnisoFilter)
            GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                     std::min(caps.maxAnisoLevel, anisoLevel)));
        const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode));
        // Filter 2 blends between mip levels, which a texture without them cannot do, so it drops
        // to 1. Without mip levels the minification filter must also be a plain one, or GL treats
        // the texture as incomplete; hence mag is used for both.
        if (!hasMipMap && filter == 2)
            filter = 1;
        const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
        static const GLint kMipFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                             GL_LINEAR_MIPMAP_LINEAR};
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                                 hasMipMap ? kMipFilters[std::clamp(filter, 0, 2)] : mag));
    }
    m_Device.SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, 0.0f);
}

void DeviceCommonGLES::SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen,
                                           bool identity, const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= 16)
        return;
    TextureUnitStateGLES& state = m_State.textureUnits[unit];
    SetTexGen(state, texGen);
    // An identity flag wins over whatever the matrix argument holds, so callers may pass any
    // matrix along with it.
    state.matrix = identity ? Matrix4x4f() : matrix;
    state.identityMatrix = identity;
    // Indices 3, 7, 11 and 15 are the bottom row of this column-major matrix. Anything but 0, 0,
    // 0, 1 there makes the fourth coordinate vary, so the lookup needs a divide; a plain scale and
    // offset does not. Other dimensions than 2D do not set this flag.
    state.projectedMatrix =
        dimension == kTexDim2D && !identity &&
        (matrix[3] != 0.0f || matrix[7] != 0.0f || matrix[11] != 0.0f || matrix[15] != 1.0f);
    const uint32_t bit = 1u << unit;
    m_State.texGenPositionMask =
        state.texGenUsesPosition ? m_State.texGenPositionMask | bit : m_State.texGenPositionMask & ~bit;
    m_State.texGenNormalMask =
        state.texGenUsesNormal ? m_State.texGenNormalMask | bit : m_State.texGenNormalMask & ~bit;
}

void DeviceCommonGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                            const GpuProgramParameters* const params[kShaderTypeCount],
                                            const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    // Only the program code knows which programs are GLSL programs; without it there are none.
    GpuProgram* program = programs ? programs[kShaderVertex] : nullptr;
    const GpuProgramParameters* vertexParams = params ? params[kShaderVertex] : nullptr;
    if (program && program->GetImplType() == kGpuProgramImplGLSLES && vertexParams &&
        g_ProgramServices.applyGpuProgram)
    {
        // The program and its parameter description are kept as pointers and must outlive the
        // draws that use them, while the values are copied, so the caller can reuse its buffer at
        // once. A missing buffer gives an empty copy. Nothing reaches GL until PrepareDrawState.
        m_State.activeProgram = program;
        m_State.activeParams = vertexParams;
        const uint8_t* buffer = paramsBuffer ? paramsBuffer[kShaderVertex] : nullptr;
        const size_t size = buffer ? size_t(std::max(vertexParams->GetValuesSize(), 0)) : 0;
        m_State.paramBuffer.assign(buffer, buffer + size);
    }
    else
    {
        m_State.activeProgram = nullptr;
        m_State.activeParams = nullptr;
        m_State.paramBuffer.clear();
    }
}

bool DeviceCommonGLES::DeleteTexture(TextureID texture)
{
    const intptr_t name = LookupTextureIDMap(texture);
    if (name == 0)
        return false;
    GLuint glName = GLuint(name);
    GLES_CHK(glDeleteTextures(1, &glName));
    // GL may hand the deleted name out again, so units that still remember it are reset; otherwise
    // a new texture with the same number could look as if it were already bound.
    for (TextureUnitStateGLES& unit : m_State.textureUnits)
        if (unit.textureName == int(name))
            unit.Reset();
    EraseTextureIDMap(texture);
    return true;
}

void DeviceCommonGLES::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.immediateMode = type;
    m_State.immediateVertices.clear();
}

void DeviceCommonGLES::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_State.immediateVertices.size();
    // The batch is cut between whole primitives. Triangles have 2044 % 3 == 1 at the limit, so two
    // more vertices are taken and the cut comes at 2046; modes that use groups of four are cut at
    // 2044. The calls go through m_Device so that its own begin and end run.
    const size_t group = m_State.immediateMode == kPrimitiveTriangles ? 3 : 4;
    if (count >= size_t(kMaxImmediateVertices) && count % group == 0)
    {
        m_Device.ImmediateEnd();
        m_Device.ImmediateBegin(m_State.immediateMode);
    }
    m_State.immediateCurrent.position[0] = x;
    m_State.immediateCurrent.position[1] = y;
    m_State.immediateCurrent.position[2] = z;
    // Colour, normal and texture coordinates carry over from immediateCurrent, so they must be set
    // before the vertex they belong to and then hold for later ones.
    m_State.immediateVertices.push_back(m_State.immediateCurrent);
}

void DeviceCommonGLES::ImmediateNormal(float x, float y, float z)
{
    m_State.immediateCurrent.normal[0] = x;
    m_State.immediateCurrent.normal[1] = y;
    m_State.immediateCurrent.normal[2] = z;
}

void DeviceCommonGLES::ImmediateColor(float r, float g, float b, float a)
{
    uint32_t packed = 0;
    const float components[4] = {r, g, b, a};
    // Red goes into the lowest byte and alpha into the highest, with fractions cut off: (1, 0.5,
    // 0, 1) becomes 0xFF007FFF, as 127.5 turns into 127. Clamping comes first, because an
    // out-of-range component would spill into its neighbours.
    for (int i = 0; i < 4; ++i)
        packed |= uint32_t(std::clamp(components[i], 0.0f, 1.0f) * 255.0f) << (8 * i);
    m_State.immediateCurrent.color = packed;
}

void DeviceCommonGLES::ImmediateTexCoordAll(float x, float y, float z)
{
    const int units = std::min(GetGraphicsCaps().maxTexImageUnits, 16);
    for (int i = 0; i < units; ++i)
    {
        m_State.immediateCurrent.texCoords[i][0] = x;
        m_State.immediateCurrent.texCoords[i][1] = y;
        m_State.immediateCurrent.texCoords[i][2] = z;
    }
}

void DeviceCommonGLES::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_State.immediateCurrent.texCoords[unit][0] = x;
    m_State.immediateCurrent.texCoords[unit][1] = y;
    m_State.immediateCurrent.texCoords[unit][2] = z;
}

const BuiltinShaderParamIndices& DeviceCommonGLES::IndicesOfBoundProgram(GLuint program)
{
    // Covers programs that were bound without the service table reporting their parameters. The
    // first draw with such a program asks GL for all its uniforms; later draws use the map entry
    // until InvalidateFixedFunctionState clears it.
    auto found = m_State.externalProgramIndices.find(program);
    if (found != m_State.externalProgramIndices.end())
        return found->second;
    BuiltinShaderParamIndices& indices = m_State.externalProgramIndices[program];
    GLint count = 0;
    GLES_CHK(glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count));
    for (GLint i = 0; i < count; ++i)
    {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        GLES_CHK(glGetActiveUniform(program, GLuint(i), sizeof(name), nullptr, &size, &type, name));
        const GLint location = glGetUniformLocation(program, name);
        switch (type)
        {
        case GL_FLOAT_MAT4:
            // The last argument, -1, is the bank: these are plain uniforms outside any block, and
            // SetBuiltinMatrixParam picks glUniform calls by it. Types without a case, samplers
            // among them, are left out.
            indices.SetInstanceMatrixParam(name, location, 4, 4, -1);
            break;
        case GL_FLOAT_MAT3:
            indices.SetInstanceMatrixParam(name, location, 3, 3, -1);
            break;
        case GL_FLOAT:
            indices.SetInstanceVectorParam(name, location, 1, -1);
            break;
        case GL_FLOAT_VEC2:
            indices.SetInstanceVectorParam(name, location, 2, -1);
            break;
        case GL_FLOAT_VEC3:
            indices.SetInstanceVectorParam(name, location, 3, -1);
            break;
        case GL_FLOAT_VEC4:
            indices.SetInstanceVectorParam(name, location, 4, -1);
            break;
        default:
            break;
        }
    }
    return indices;
}

void DeviceCommonGLES::SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry,
                                             const float* matrix, int rows)
{
    if (entry.location < 0)
        return;
    // glUniform calls act on the program in use, so it must already be bound when this is called.
    // rows is the shape of the data passed in: 3 means nine tightly packed floats, anything else
    // sixteen.
    if (entry.bank < 0)
    {
        if (rows == 3)
            GLES_CHK(glUniformMatrix3fv(entry.location, 1, GL_FALSE, matrix));
        else
            GLES_CHK(glUniformMatrix4fv(entry.location, 1, GL_FALSE, matrix));
        return;
    }
    // In a uniform block (only 3.0 programs declare them): the location is the offset in the block.
    const GpuProgramParameters* params = GetAppliedGpuProgramParameters();
    // Without applied parameters, or with a bank they do not list, there is no block to write to
    // and the matrix is skipped.
    if (!params || entry.bank >= int(params->GetConstantBuffers().size()))
        return;
    const GpuProgramParameters::ConstantBuffer& block = params->GetConstantBuffers()[size_t(entry.bank)];
    ConstantBuffersGLES& buffers = m_State.constantBuffers;
    int index = buffers.FindIndex(block.name, block.bindIndex, block.size);
    if (index < 0)
    {
        // A program announces its blocks to the active device when it is made, which need not be
        // this one (a second device, or none installed yet): the buffer is made on first use,
        // or the program's matrices would never reach it and it would draw nothing.
        buffers.Create(block.name, block.size);
        index = buffers.FindIndex(block.name, block.bindIndex, block.size);
        if (index < 0)
            return;
    }
    if (rows == 3)
    {
        // A 3x3 matrix in a block takes three 16-byte columns.
        float columns[12] = {matrix[0], matrix[1], matrix[2], 0,         matrix[3], matrix[4],
                             matrix[5], 0,         matrix[6], matrix[7], matrix[8], 0};
        buffers.SetData(index, entry.location, columns, sizeof(columns));
    }
    else
        buffers.SetData(index, entry.location, matrix, 64);
}

void DeviceCommonGLES::UploadPerDrawMatrices(const BuiltinShaderParamIndices& indices)
{
    // Expects worldViewMatrix to be up to date, which PrepareDrawState sees to before calling. A
    // negative location means that the program lacks the matrix; the costlier products and
    // inverses are tested for that first, so they are computed only when used.
    const auto& mat = indices.mat;
    const float scale = m_Values.GetInstanceVectorParam().w;
    auto upload = [this](const BuiltinShaderParamIndices::MatrixParamData& entry, const Matrix4x4f& matrix)
    {
        if (entry.location >= 0)
            SetBuiltinMatrixParam(entry, matrix.GetPtr(), 4);
    };
    if (mat[kShaderInstanceMatMVP].location >= 0)
        upload(mat[kShaderInstanceMatMVP],
               Multiply(m_Values.GetMatrixParam(kShaderMatProj), m_State.worldViewMatrix));
    upload(mat[kShaderInstanceMatMV], m_State.worldViewMatrix);
    if (mat[kShaderInstanceMatTransMV].location >= 0)
    {
        Matrix4x4f transposed = m_State.worldViewMatrix;
        upload(mat[kShaderInstanceMatTransMV], transposed.Transpose());
    }
    if (mat[kShaderInstanceMatInvTransMV].location >= 0)
    {
        Matrix4x4f inverse;
        // The inverse transpose keeps normals perpendicular to surfaces under non-uniform scale.
        // For uniform scale the factor is taken out beforehand, so unit normals stay unit length.
        ScaledUpper3x3(m_State.worldViewMatrix, m_State.normalization, scale).InvertAffine(inverse);
        upload(mat[kShaderInstanceMatInvTransMV], inverse.Transpose());
    }
    upload(mat[kShaderInstanceMatM], m_State.worldMatrix);
    if (mat[kShaderInstanceMatInvM].location >= 0)
    {
        Matrix4x4f inverse;
        // With uniform scale this is not the exact inverse. For a scale of 2 and w at 0.5 the
        // rotation is inverted without its scale, and a program that needs the true inverse has to
        // multiply the result by w.
        ScaledUpper3x3(m_State.worldMatrix, m_State.normalization, scale).InvertAffine(inverse);
        upload(mat[kShaderInstanceMatInvM], inverse);
    }
    if (mat[kShaderInstanceMatNormalMatrix].location >= 0)
    {
        const Matrix4x4f m = ScaledUpper3x3(m_State.worldViewMatrix, m_State.normalization, scale);
        // Picks the upper 3x3 out of the column-major 4x4, skipping every fourth element. This is
        // the model-view part itself, not its inverse transpose.
        const float normal[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        SetBuiltinMatrixParam(mat[kShaderInstanceMatNormalMatrix], normal, 3);
    }
    // The slot after the last matrix holds the per-instance vector. Its rows field says how many
    // components the program declared, so the matching glUniform call is chosen; a size mismatch
    // would be a GL error.
    const auto& scaleEntry = mat[kBuiltinInstanceMatrixParamCount];
    if (scaleEntry.location >= 0)
    {
        const ShaderVector4& v = m_Values.GetInstanceVectorParam();
        switch (scaleEntry.rows)
        {
        case 1:
            GLES_CHK(glUniform1f(scaleEntry.location, v.x));
            break;
        case 2:
            GLES_CHK(glUniform2f(scaleEntry.location, v.x, v.y));
            break;
        case 3:
            GLES_CHK(glUniform3f(scaleEntry.location, v.x, v.y, v.z));
            break;
        case 4:
            GLES_CHK(glUniform4f(scaleEntry.location, v.x, v.y, v.z, v.w));
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < 8; ++i)
    {
        const auto& entry = mat[kShaderInstanceMatTexture0 + i];
        if (entry.location < 0)
            continue;
        // Units past the active ones get this matrix unchanged, so a program that reads more
        // texture matrices than there are textures sees no leftovers from an earlier draw.
        Matrix4x4f texture;
        if (i < m_State.activeTextureUnits)
        {
            const TextureUnitStateGLES& unit = m_State.textureUnits[i];
            const Matrix4x4f own = unit.identityMatrix ? Matrix4x4f() : unit.matrix;
            switch (unit.texGen)
            {
            case kTexGenNone:
            case kTexGenObject:
                texture = own;
                break;
            case kTexGenSphereMap:
            {
                // Maps eye-space normals from -1..1 to 0..1. The first column's length stands for
                // the whole scale: with a scale of 2, s is 0.25, a normal x of 1 becomes 2 in eye
                // space, and 2 * 0.25 + 0.5 gives 1. Translation is removed because normals are
                // directions, and the unit's own matrix is applied last.
                const float length = std::sqrt(m_State.worldViewMatrix[0] * m_State.worldViewMatrix[0] +
                                               m_State.worldViewMatrix[1] * m_State.worldViewMatrix[1] +
                                               m_State.worldViewMatrix[2] * m_State.worldViewMatrix[2]);
                const float s = length > 0.0f ? 0.5f / length : 0.0f;
                Matrix4x4f bias;
                bias[0] = s, bias[5] = s, bias[10] = 0.0f, bias[12] = 0.5f, bias[13] = 0.5f;
                Matrix4x4f view = m_State.worldViewMatrix;
                view[12] = view[13] = view[14] = 0.0f;
                texture = Multiply(Multiply(own, bias), view);
                break;
            }
            case kTexGenEyeLinear:
                texture = Multiply(own, m_State.worldViewMatrix);
                break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                // Turns directions into eye space with the object's scale divided out and no
                // translation. The unit's own matrix plays no part in the cube modes. A zero
                // length gives zero and avoids a division by zero.
                const float length = std::sqrt(m_State.worldMatrix[0] * m_State.worldMatrix[0] +
                                               m_State.worldMatrix[1] * m_State.worldMatrix[1] +
                                               m_State.worldMatrix[2] * m_State.worldMatrix[2]);
                Matrix4x4f scaleMatrix;
                const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
                scaleMatrix[0] = scaleMatrix[5] = scaleMatrix[10] = inverse;
                texture = Multiply(m_State.worldViewMatrix, scaleMatrix);
                texture[12] = texture[13] = texture[14] = 0.0f;
                break;
            }
            default:
            {
                char message[64];
                snprintf(message, sizeof(message), "Unknown TexGen mode %d", unit.texGen);
                ErrorString(message);
                break;
            }
            }
        }
        upload(entry, texture);
    }
}

// Uploads the values of a per-draw property block to the GLSL program bound for this draw, in
// front of the material's: textures on the units of the program's samplers of that name and
// dimension, values into the uniforms of that name and row count (vectors through the variant's
// uniform cache, so that the material's value is sent again at the next draw). Values of a
// uniform block and other row counts are skipped.
static void ApplyPropertyBlock(const CustomPropertyBlock& block, GpuProgram& program,
                               const GpuProgramParameters& params, GLuint glProgram)
{
    if (block.GetDescriptors().empty() || program.GetImplType() != kGpuProgramImplGLSLES)
        return;
    GlslGpuProgramGLES& glsl = static_cast<GlslGpuProgramGLES&>(program);
    int mode = 0;
    // Each fog variant is a GL program of its own with its own uniform cache. The bound program's
    // name tells which of the four is in use; if none matches, writing through a wrong cache would
    // leave it out of step with GL, so the block is skipped.
    while (mode < 4 && glsl.GetGLProgram(mode) != glProgram)
        ++mode;
    if (mode == 4)
        return;
    GLSLUniformCache& cache = glsl.GetUniformCache(mode);
    const dynamic_array<float>& floats = block.GetFloats();
    for (const CustomPropertyBlock::Descriptor& entry : block.GetDescriptors())
    {
        // An array size of 0 counts as one element. The range must lie fully inside the float
        // array, so an entry that runs past the end is dropped whole.
        const size_t count = size_t(entry.rows) * entry.columns * size_t(std::max(entry.arraySize, 1));
        if (entry.offset < 0 || size_t(entry.offset) + count > floats.size())
            continue;
        const float* values = floats.data() + entry.offset;
        if (entry.textureDimension != 0)
        {
            const GpuProgramParameters::TextureParameter* texture =
                params.FindTextureParam(entry.id, TextureDimension(entry.textureDimension));
            if (!texture)
                continue;
            // The texture ID sits in the float array as raw bits, so it is copied byte by byte;
            // converting the float to an integer would give a different number.
            uint32_t id = 0;
            std::memcpy(&id, values, sizeof(id));
            SetShaderTexture(kShaderFragment, texture->index, texture->samplerIndex, texture->dimension,
                             TextureID(id));
            continue;
        }
        int buffer = -1;
        const GpuProgramParameters::ValueParameter* value = params.FindValueParam(entry.id, &buffer);
        if (!value || value->rowCount != entry.rows || buffer != -1 || value->index < 0)
            continue;
        if (entry.rows == 4 && entry.columns == 4)
            GLSLUniformCache::SetMatrix4(value->index, values);
        else if (entry.rows == 1)
        {
            // The uniform may have more columns than the entry: the rest read as zero.
            alignas(16) float vector[4] = {0, 0, 0, 0};
            std::memcpy(vector, values, std::min<size_t>(entry.columns, 4) * sizeof(float));
            // Integer uniforms need integer data, so the stored floats are converted with the
            // fraction cut off (2.9 becomes 2). colCount comes from the program, not from the
            // entry, so the call matches the uniform's declared size.
            const bool isInt = value->type != kShaderParamFloat;
            alignas(16) int32_t ints[4];
            if (isInt)
                for (int i = 0; i < 4; ++i)
                    ints[i] = int32_t(vector[i]);
            cache.SetByDimension(value->colCount, isInt, value->index,
                                 isInt ? static_cast<const void*>(ints) : vector);
        }
    }
}

void DeviceCommonGLES::PrepareDrawState()
{
    // Runs once before a draw, and its order matters: matrices and shader values come first, since
    // applying a program may read them; then the program is chosen; the per-draw matrices follow,
    // because their locations depend on it.
    if (m_State.transformDirty & 3)
    {
        m_State.worldViewMatrix = Multiply(m_Values.GetMatrixParam(kShaderMatView), m_State.worldMatrix);
        m_State.transformDirty &= ~3u;
    }
    BuiltinShaderParamValues& values = m_Values;
    if (m_State.lightingEnabled)
    {
        values.SetVectorParam(kShaderVecFFMatEmission, m_State.emissive[0], m_State.emissive[1],
                              m_State.emissive[2], m_State.emissive[3]);
        values.SetVectorParam(kShaderVecFFMatAmbient, m_State.ambient[0], m_State.ambient[1],
                              m_State.ambient[2], m_State.ambient[3]);
        values.SetVectorParam(kShaderVecFFMatDiffuse, m_State.diffuse[0], m_State.diffuse[1],
                              m_State.diffuse[2], m_State.diffuse[3]);
        values.SetVectorParam(kShaderVecFFMatSpecular, m_State.specular[0], m_State.specular[1],
                              m_State.specular[2], m_State.specular[3]);
        values.SetVectorParam(kShaderVecFFMatShininess, m_State.shininess, m_State.shininess,
                              m_State.shininess, m_State.shininess);
    }
    if (m_Base.fog.fogMode >= kFogLinear)
    {
        const GfxFogParams& fog = m_Base.fog;
        values.SetVectorParam(kShaderVecFFFogColor, fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
        // Linear fog is distance * z + w. With start 10 and end 30, z is -0.05 and w is 1.5,
        // giving 1 at distance 10 and 0 at 30. If start and end nearly coincide both stay 0, which
        // avoids dividing by a tiny range.
        float z = 0.0f, w = 0.0f;
        const float range = fog.end - fog.start;
        if (fog.fogMode == kFogLinear && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        values.SetVectorParam(kShaderVecFFFogParams, fog.density * 1.2011224f, fog.density * 1.442695f, z, w);
    }
    values.SetVectorParam(kShaderVecFFAlphaTestRef, m_State.alphaRef, m_State.alphaRef, m_State.alphaRef,
                          m_State.alphaRef);

    GLuint program = 0;
    const BuiltinShaderParamIndices* indices = &m_Base.defaultIndices;
    bool applied = false;
    // The service reports success through its result and fills in program and indices. Fog mode is
    // passed along because a GLSL program has a separate variant for each mode.
    if (m_State.activeProgram && g_ProgramServices.applyGpuProgram)
        applied = g_ProgramServices.applyGpuProgram(m_Device, m_State.activeProgram, m_State.activeParams,
                                                    m_State.paramBuffer.data(), m_Base.fog.fogMode, program,
                                                    indices);
    else
    {
        values.SetVectorParam(kShaderVecFFColor, m_State.currentColor[0], m_State.currentColor[1],
                              m_State.currentColor[2], m_State.currentColor[3]);
        for (int i = 0; i < m_State.activeTextureUnits && i < 8; ++i)
        {
            const float* c = m_State.textureUnits[i].envColor;
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, c[0], c[1], c[2], c[3]);
        }
        if (g_ProgramServices.applyFixedFunctionProgram)
            applied = g_ProgramServices.applyFixedFunctionProgram(m_Device, m_State, program, indices);
    }
    // Nothing was applied, so the draw uses whatever program GL has in use, and its locations are
    // looked up by name. If there is none, the default indices are recorded and no matrices are
    // uploaded.
    if (!applied)
    {
        GLint bound = 0;
        GLES_CHK(glGetIntegerv(GL_CURRENT_PROGRAM, &bound));
        program = GLuint(bound);
        indices = program ? &IndicesOfBoundProgram(program) : &m_Base.defaultIndices;
    }
    m_Base.stageIndices[kShaderVertex] = indices;
    if (program)
        UploadPerDrawMatrices(*indices);
    // Comes after the apply step so that the block's values replace the material's. Restricted to
    // programs applied by the service, since the block is matched against activeParams.
    if (applied && program && m_State.activeProgram && m_State.activeParams)
        ApplyPropertyBlock(m_Base.materialProperties, *m_State.activeProgram, *m_State.activeParams, program);
    // Cleared even when no program took the values, so a property block affects one draw and
    // cannot leak into the next.
    m_Base.materialProperties.Clear();
}

bool DeviceCommonGLES::IsPositionRequiredForTexGen(int unit) const
{
    // Texgen belongs to the fixed-function path; with a program active the answer is false,
    // because the program defines its own inputs. Units out of range also answer false.
    if (unit < 0 || unit >= m_State.activeTextureUnits || m_State.activeProgram)
        return false;
    return m_State.textureUnits[unit].texGenUsesPosition;
}

bool DeviceCommonGLES::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_State.activeTextureUnits || m_State.activeProgram)
        return false;
    return m_State.textureUnits[unit].texGenUsesNormal;
}

bool DeviceCommonGLES::IsPositionRequiredForTexGen() const
{
    // Answers for all units at once from the mask. That works only because every change of a
    // unit's texgen flags in the setters above also updates its bit.
    return m_State.texGenPositionMask != 0 && !m_State.activeProgram;
}

bool DeviceCommonGLES::IsNormalRequiredForTexGen() const
{
    return m_State.texGenNormalMask != 0 && !m_State.activeProgram;
}

void DeviceCommonGLES::DeleteFixedFunctionPrograms()
{
    if (g_ProgramServices.deleteFixedFunctionPrograms)
        g_ProgramServices.deleteFixedFunctionPrograms();
}

void DeviceCommonGLES::ReloadResources()
{
    // Called when the old context and its objects are gone. Old names are forgotten before
    // anything new is made, since a fresh object may receive the same number.
    m_Device.ForgetAllVBOs();
    if (m_State.dynamicVBO)
        m_State.dynamicVBO->RecreateBuffers();
    // The generated fixed-function shaders and programs went with the context too: deleting them by
    // name after the reload has made new objects could delete those instead.
    if (g_ProgramServices.forgetFixedFunctionPrograms)
        g_ProgramServices.forgetFixedFunctionPrograms();
    m_Device.ReloadGraphicsResources(7);
    // The element buffer belonged to the lost context: its name is dropped, not deleted.
    if (m_State.quadIndexBuffer)
        UnregisterAllocationSite(uintptr_t(m_State.quadIndexBuffer | 0xC0000000u));
    // Has to happen before InvalidateState: ResetImmediateMode deletes any non-zero name, which in
    // the new context could belong to something else. The invalidation comes last, when all
    // objects exist again and no remembered value matches the new context.
    m_State.quadIndexBuffer = 0;
    m_Device.InvalidateState();
}

int DeviceCommonGLES::CreateShaderParameters(ShaderLabSubProgram* subProgram, int fogMode)
{
    const GpuProgramServices& services = GetGpuProgramServices();
    GpuProgram* program = nullptr;
    GpuProgramParameters* params = nullptr;
    ChannelAssigns* channels = nullptr;
    // Accepts fog modes 1 to 3. The parts are fetched in the middle of the condition, so the later
    // null tests see the filled-in pointers. Zero is returned for anything that cannot have a fog
    // variant: no sub-program, no service, a missing part or a program that is not GLSL.
    if (!subProgram || fogMode <= 0 || fogMode > 3 || !services.subProgramParts ||
        !services.subProgramParts(subProgram, fogMode, program, params, channels) || !program || !params ||
        !channels || program->GetImplType() != kGpuProgramImplGLSLES)
        return 0;
    // The implementation type was tested above, and that is what makes this cast valid.
    return static_cast<GlslGpuProgramGLES*>(program)->GetFogVariant(fogMode, *params, *channels);
}
