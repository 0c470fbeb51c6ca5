#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"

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
#include "Runtime/GfxDevice/GLES20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/GLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/GLES20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/GLES20/TextureUploadGLES20.h"
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
GLESProgramServices g_ProgramServices = GetDefaultGLESProgramServices();
GLES2VBOFactory g_VBOFactory = CreateGLES2VBO;
bool g_HasVertexColors = true;

constexpr int kMaxImmediateVertices = 2044;
constexpr int kQuadPatternQuads = 2048;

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
const GLenum kBlendOps[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT,
                                         GL_MAX_EXT};

// Out-of-range values from a description fall back to the first entry instead of reading past a table.
template <size_t N> GLenum Translate(const GLenum (&table)[N], uint32_t value)
{
    return value < N ? table[value] : table[0];
}

GLenum TextureTarget(TextureDimension dimension)
{
    return dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : dimension == kTexDim2D ? GL_TEXTURE_2D : 0;
}

void Set4(float* out, const float* in, float alpha)
{
    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = alpha;
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

// Normals and inverses of uniformly scaled geometry undo the scale the inverse-scale carries.
Matrix4x4f ScaledUpper3x3(const Matrix4x4f& matrix, int normalization, float scale)
{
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

void SetGLES2VBOFactory(GLES2VBOFactory factory)
{
    g_VBOFactory = factory;
}

void SetHasVertexColors(bool hasColors)
{
    g_HasVertexColors = hasColors;
}

bool GetHasVertexColors()
{
    return g_HasVertexColors;
}

void TextureUnitStateGLES::Reset()
{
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

void TextureUnitStateGLES::SetTexGen(int mode)
{
    texGen = mode;
    texGenUsesPosition = mode == kTexGenObject || mode == kTexGenEyeLinear;
    texGenUsesNormal = mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

GLuint GetGLTextureNameGLES(TextureID texture)
{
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

void QueryDepthBufferFormat(GfxDevice& device)
{
    GLint bits = 0;
    GLES_CHK(glGetIntegerv(GL_DEPTH_BITS, &bits));
    device.SetDepthBufferFormat(bits == 0 ? kDepthFormatNone : bits == 16 ? kDepthFormat16 : kDepthFormat24);
}

GfxDevice* CreateGLES20GfxDevice()
{
    InitGLES20Caps(GetGraphicsCaps());
    return new GfxDeviceGLES20();
}

GfxDeviceGLES20::GfxDeviceGLES20(NoSetUp) {}

GfxDeviceGLES20::GfxDeviceGLES20()
{
    PrintConsole("Creating OpenGLES2.0 graphics device\n");
    CommonInit();
    m_QuadIndices =
        static_cast<uint16_t*>(VANTU_MALLOC(kMemGfxDevice, kQuadPatternQuads * 6 * sizeof(uint16_t)));
    for (int q = 0; q < kQuadPatternQuads; ++q)
    {
        const uint16_t base = uint16_t(q * 4);
        const uint16_t pattern[6] = {1, 2, 0, 2, 3, 0};
        for (int i = 0; i < 6; ++i)
            m_QuadIndices[q * 6 + i] = uint16_t(base + pattern[i]);
    }
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES20;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_FurtherFlag = false;
    m_CurrentBlendState = nullptr;
    m_CurrentStencilState = nullptr;
    m_CurrentRasterState = nullptr;
    m_HelperFramebuffers[0] = m_HelperFramebuffers[1] = 0;
    InitBackBufferSurfaces(m_BackBufferColor, m_BackBufferDepth);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    DeleteFixedFunctionPrograms();
    InvalidateCurrentGLProgram();
    ResetRenderSurfacesGLES20();
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    ResetImmediateMode();
    VANTU_FREE(kMemGfxDevice, m_QuadIndices);
}

void GfxDeviceGLES20::ResetImmediateMode()
{
    if (m_QuadIndexBuffer)
    {
        UnregisterAllocationSite(uintptr_t(m_QuadIndexBuffer | 0xC0000000u));
        GLES_CHK(glDeleteBuffers(1, &m_QuadIndexBuffer));
        m_QuadIndexBuffer = 0;
    }
    m_ImmediateVertices.clear();
    std::memset(&m_ImmediateCurrent, 0, sizeof(m_ImmediateCurrent));
}

// The reset of the device state: every cached GL value becomes unknown, and what feeds the
// fixed-function key goes back to its start.
void InvalidateFixedFunctionState(GfxDeviceGLES20& device)
{
    device.m_AlphaRef = -1.0f;
    device.m_ColorMaterialMode = 255;
    device.m_LightingEnabled = device.m_SeparateSpecular = false;
    device.m_AlphaFunc = 255;
    device.m_BlendEnabled = -1;
    for (GLenum& factor : device.m_BlendFactors)
        factor = GLenum(-1);
    device.m_BlendEquations[0] = device.m_BlendEquations[1] = GLenum(-1);
    device.m_CullMode = device.m_Normalization = device.m_ScissorEnabled = device.m_ColorMask =
        device.m_ActiveTextureUnit = device.m_StencilRef = -1;
    for (float* colour : {device.m_Ambient, device.m_Diffuse, device.m_Specular, device.m_Emissive,
                          device.m_SceneAmbient, device.m_CurrentColor})
        for (int i = 0; i < 4; ++i)
            colour[i] = -1.0f;
    device.m_Shininess = -1.0f;
    device.m_PolygonOffset[0] = device.m_PolygonOffset[1] = -1000.0f;
    for (TextureUnitStateGLES& unit : device.m_TextureUnits)
        unit.Reset();
    device.m_ActiveTextureUnits = device.m_CombinerStageCount = 0;
    device.m_TexGenPositionMask = device.m_TexGenNormalMask = 0;
    device.m_LightCount = 0;
    for (int& type : device.m_LightTypes)
        type = 1;
    device.m_WindingFlip = false;
    device.ApplyFrontFace();
    g_HasVertexColors = true;
    device.m_ActiveProgram = nullptr;
    device.m_ActiveParams = nullptr;
    device.m_ParamBuffer.clear();
    InvalidateCurrentGLProgram();
    for (int i = 0; i < 4; ++i)
        device.m_Viewport[i] = device.m_ScissorRect[i] = 0;
    device.ResetImmediateMode();
    device.m_ExternalProgramIndices.clear();
    ResetVertexAttribsGLES2();
}

void GfxDeviceGLES20::InvalidateState()
{
    m_FogParams.fogMode = kFogUnknown;
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    InvalidateFixedFunctionState(*this);

    m_TransformDirty = 7;
    m_CurrentRasterState = nullptr;

    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    m_CurrentDepthState = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(depth));
    GLES_CHK(glDepthFunc(GL_NEVER));
    GLES_CHK(glDisable(GL_DEPTH_TEST));
    GLES_CHK(glDepthMask(GL_FALSE));

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
        values.SetVectorParam(i, 1, 1, 1, 1);
    for (int i : {int(kShaderVecFFAlphaTestRef), int(kShaderVecFFFogColor), int(kShaderVecFFFogParams)})
        values.SetVectorParam(i, 0, 0, 0, 0);
    values.SetVectorParam(kShaderVecFFColor, 1, 1, 1, 1);
    for (int i = 0; i < 8; ++i)
        values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, 0, 0, 0, 0);
}

void GfxDeviceGLES20::ApplyPendingRenderTargets()
{
    ApplyRenderTargets(*this);
}

bool GfxDeviceGLES20::CurrentTargetHasColor() const
{
    return ActiveTargetHasColor();
}

bool GfxDeviceGLES20::CurrentTargetIsMultisampled() const
{
    return IsActiveSurfaceMultisampled();
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    ApplyPendingRenderTargets();
    // A target without a colour buffer (a depth texture) has no colour to clear.
    if (!CurrentTargetHasColor())
        clearFlags &= ~uint32_t(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (m_ColorMask != 15)
        {
            GLES_CHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
            m_ColorMask = 15;
            m_CurrentBlendState = nullptr; // the next blend state re-applies its mask
        }
        GLES_CHK(glClearColor(color[0], color[1], color[2], color[3]));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        GfxDepthState clearDepth;
        clearDepth.depthWrite = 1;
        clearDepth.depthFunc = kFuncDisabled;
        m_CurrentDepthState = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(clearDepth));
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
    GLES_CHK(glClear(bits));
}

const DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    GfxBlendState key = state;
    auto inserted = m_BlendStates.try_emplace(key);
    if (inserted.second)
        inserted.first->second.sourceState = state;
    return &inserted.first->second;
}

const DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    auto inserted = m_DepthStates.try_emplace(state);
    if (inserted.second)
    {
        inserted.first->second.sourceState = state;
        inserted.first->second.depthFunc = Translate(kCompareFunctions, state.depthFunc);
    }
    return &inserted.first->second;
}

const DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    auto inserted = m_StencilStates.try_emplace(state);
    if (inserted.second)
    {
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

const DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
    auto inserted = m_RasterStates.try_emplace(state);
    if (inserted.second)
        inserted.first->second.sourceState = state;
    return &inserted.first->second;
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_CurrentBlendState && alphaRef == m_AlphaRef)
        return;
    m_CurrentBlendState = state;
    if (!state)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GfxBlendState& desc = state->sourceState;
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;

    const bool hasColor = CurrentTargetHasColor();
    int mask = hasColor ? int(desc.renderTargetWriteMask & 15) : 0;
    if (caps.gles.colorMaskWorkaround && mask != 0 && mask != 15 && !blendOff &&
        CurrentTargetIsMultisampled())
        mask = 15; // partial masks with blending into multisampled targets draw wrongly there
    // The mask forced off belongs to this target, not to the state: the next set of the same
    // state on a target with colour must send the state's own mask again.
    if (!hasColor)
        m_CurrentBlendState = nullptr;
    if (mask != m_ColorMask)
    {
        GLES_CHK(glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0));
        m_ColorMask = mask;
    }

    if (blendOff)
    {
        if (m_BlendEnabled != 0)
        {
            GLES_CHK(glDisable(GL_BLEND));
            m_BlendEnabled = 0;
        }
    }
    else
    {
        const GLenum factors[4] = {
            Translate(kBlendModes, desc.srcBlend), Translate(kBlendModes, desc.dstBlend),
            Translate(kBlendModes, desc.srcBlendAlpha), Translate(kBlendModes, desc.dstBlendAlpha)};
        if (std::memcmp(factors, m_BlendFactors, sizeof(factors)) != 0)
        {
            GLES_CHK(glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]));
            std::memcpy(m_BlendFactors, factors, sizeof(factors));
        }
        const GLenum rgb = Translate(kBlendOps, desc.blendOp);
        const GLenum alpha = Translate(kBlendOps, desc.blendOpAlpha);
        const bool usesMinMax = desc.blendOp >= kBlendOpMin || desc.blendOpAlpha >= kBlendOpMin;
        if ((rgb != m_BlendEquations[0] || alpha != m_BlendEquations[1]) &&
            (caps.hasBlendMinMax || !usesMinMax))
        {
            GLES_CHK(glBlendEquationSeparate(rgb, alpha));
            m_BlendEquations[0] = rgb;
            m_BlendEquations[1] = alpha;
        }
        if (m_BlendEnabled != 1)
        {
            GLES_CHK(glEnable(GL_BLEND));
            m_BlendEnabled = 1;
        }
    }

    uint32_t function = desc.alphaTest;
    if (caps.gles.skipNearZeroAlphaTest && function == kFuncGreater && alphaRef <= 0.01f)
        function = kFuncDisabled;
    if (caps.gles.hasAlphaTestQCOM && (function != m_AlphaFunc || alphaRef != m_AlphaRef))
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
    m_AlphaFunc = uint8_t(function);
    m_AlphaRef = alphaRef;
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepthState || !state)
        return;
    const DeviceDepthStateGLES* next = static_cast<const DeviceDepthStateGLES*>(state);
    const DeviceDepthStateGLES* previous = m_CurrentDepthState;
    m_CurrentDepthState = next;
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

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrentStencilState && stencilRef == m_StencilRef)
        return;
    m_CurrentStencilState = state;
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
        GLES_CHK(glStencilFunc(s.stencilFuncFront, stencilRef, desc.readMask));
        GLES_CHK(glStencilOp(s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront));
    }
    GLES_CHK(glStencilMask(desc.writeMask));
    m_StencilRef = stencilRef;
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    if (!state)
    {
        m_CurrentRasterState = nullptr;
        return;
    }
    // The same object again costs one comparison; InvalidateState forgets the pointer, so after
    // it the next set reaches GL.
    if (state == m_CurrentRasterState)
        return;
    m_CurrentRasterState = state;
    const GfxRasterState& desc = state->sourceState;
    if (int(desc.cullMode) != m_CullMode)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            GLES_CHK(glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT));
            GLES_CHK(glEnable(GL_CULL_FACE));
        }
        else
            GLES_CHK(glDisable(GL_CULL_FACE));
        m_CullMode = int(desc.cullMode);
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    if (factor == m_PolygonOffset[0] && units == m_PolygonOffset[1])
        return;
    GLES_CHK(glPolygonOffset(factor, units));
    if (factor == 0.0f && units == 0.0f)
        GLES_CHK(glDisable(GL_POLYGON_OFFSET_FILL));
    else
        GLES_CHK(glEnable(GL_POLYGON_OFFSET_FILL));
    m_PolygonOffset[0] = factor;
    m_PolygonOffset[1] = units;
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    GLES_CHK(glFrontFace(m_WindingFlip != m_FrontFaceFlip ? GL_CCW : GL_CW));
}

void GfxDeviceGLES20::SetFrontFaceFlip(bool flip)
{
    if (flip == m_FrontFaceFlip)
        return;
    m_FrontFaceFlip = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetNormalizationAndWinding(int normalization, bool flipWinding)
{
    m_Normalization = normalization;
    if (flipWinding == m_WindingFlip)
        return;
    m_WindingFlip = flipWinding;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_TransformDirty |= 1;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_TransformDirty |= 3;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    m_BuiltinParamValues.SetMatrixParam(
        kShaderMatViewProj, Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), matrix));
    m_WorldMatrix.SetIdentity();
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    m_TransformDirty |= 4;
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& out)
{
    if (m_TransformDirty & 3)
    {
        m_WorldViewMatrix = Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), m_WorldMatrix);
        m_TransformDirty &= ~3u;
    }
    out = m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

void GfxDeviceGLES20::SetFFLighting(bool lighting, bool separateSpecular, int colorMaterialMode)
{
    m_LightingEnabled = lighting;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterialMode = uint8_t(colorMaterialMode);
}

void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    Set4(m_Ambient, ambient, 1.0f);
    Set4(m_Diffuse, diffuse, diffuse[3]);
    Set4(m_Specular, specular, 1.0f);
    Set4(m_Emissive, emissive, 1.0f);
    m_Shininess = 128.0f * std::clamp(shininess, 0.0f, 1.0f);
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
    std::memcpy(m_CurrentColor, color, sizeof(m_CurrentColor));
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetAmbient(const float color[4])
{
    std::memcpy(m_SceneAmbient, color, sizeof(m_SceneAmbient));
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index > 3)
        return;
    m_LightTypes[index] = light.type;
    SetupVertexLightParams(*this, index, light);
}

void GfxDeviceGLES20::DisableLights(int firstLight)
{
    m_LightCount = std::min(firstLight, GetGraphicsCaps().maxLights);
    for (int i = std::max(m_LightCount, 0); i < 4; ++i)
    {
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + i, 0, 0, 1, 0);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, 0, 0, 0, 0);
    }
}

void GfxDeviceGLES20::SetFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    if (m_FogParams.fogMode != kFogDisabled)
    {
        m_FogParams.fogMode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x, m_Viewport[1] = y, m_Viewport[2] = width, m_Viewport[3] = height;
    GLES_CHK(glViewport(x, y, width, height));
}

void GfxDeviceGLES20::GetViewport(int out[4]) const
{
    std::memcpy(out, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    if (m_ScissorEnabled != 1)
    {
        GLES_CHK(glEnable(GL_SCISSOR_TEST));
        m_ScissorEnabled = 1;
    }
    m_ScissorRect[0] = x, m_ScissorRect[1] = y, m_ScissorRect[2] = width, m_ScissorRect[3] = height;
    GLES_CHK(glScissor(x, y, width, height));
}

void GfxDeviceGLES20::DisableScissor()
{
    if (m_ScissorEnabled != 0)
    {
        GLES_CHK(glDisable(GL_SCISSOR_TEST));
        m_ScissorEnabled = 0;
    }
}

void GfxDeviceGLES20::GetScissorRect(int out[4]) const
{
    std::memcpy(out, m_ScissorRect, sizeof(m_ScissorRect));
}

TextureCombinersHandle* GfxDeviceGLES20::CreateTextureCombiners(int count, const TexEnvRecord* texEnvs)
{
    if (count < 0 || count + 3 >= GetGraphicsCaps().gles.maxAttributes)
        return nullptr; // every stage needs a texture-coordinate input besides position, colour and normal
    if (g_ProgramServices.createTextureCombiners)
        return g_ProgramServices.createTextureCombiners(count, texEnvs);
    TextureCombinersHandle* handle = new TextureCombinersHandle();
    handle->count = count;
    handle->texEnvs = texEnvs;
    return handle;
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle*& handle)
{
    delete handle;
    handle = nullptr;
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle* handle,
                                          const ShaderPropertySheet* properties)
{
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
    SetTextureCombinersThreadable(handle, data.data(), colors.data());
}

void GfxDeviceGLES20::SetActiveTextureUnit(int unit)
{
    if (unit != m_ActiveTextureUnit)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0 + GLenum(unit)));
        m_ActiveTextureUnit = unit;
    }
}

void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle* handle,
                                                    const TexEnvData* texEnvData, const float (*texColors)[4])
{
    const int count = std::min(handle ? handle->count : 0, GetGraphicsCaps().maxTexCoords);
    m_ActiveTextureUnits = m_CombinerStageCount = count;
    for (int i = 0; i < count; ++i)
    {
        ApplyTexEnvData(i, i, texEnvData[i]);
        std::memcpy(m_TextureUnits[i].envColor, texColors[i], sizeof(float) * 4);
        // Every pass comes from CreateTextureCombiners, which makes the GLES form with codes.
        const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(handle);
        m_TextureUnits[i].colorCombiner = int(combiners->colorCombiners[i]);
        m_TextureUnits[i].alphaCombiner = int(combiners->alphaCombiners[i]);
    }
    for (int i = count; i < GetGraphicsCaps().maxTexCoords && i < 16; ++i)
    {
        m_TexGenPositionMask &= ~(1u << i);
        m_TexGenNormalMask &= ~(1u << i);
    }
    m_ActiveProgram = nullptr;
    SetActiveTextureUnit(0);
}

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dimension,
                                 float)
{
    if (unit < 0 || unit >= 16)
        return;
    const int name = int(LookupTextureIDMap(texture));
    SetActiveTextureUnit(unit);
    TextureUnitStateGLES& state = m_TextureUnits[unit];
    if (unit < m_ActiveTextureUnits && state.textureName == name)
        return;
    if (const GLenum target = TextureTarget(dimension))
        GLES_CHK(glBindTexture(target, GLuint(name)));
    m_ActiveTextureUnits = std::max(m_ActiveTextureUnits, unit + 1);
    state.textureName = name;
    state.dimension = dimension;
    if (state.texGen == -1)
        state.SetTexGen(kTexGenNone);
    const uint32_t bit = 1u << unit;
    m_TexGenPositionMask =
        state.texGenUsesPosition ? m_TexGenPositionMask | bit : m_TexGenPositionMask & ~bit;
    m_TexGenNormalMask = state.texGenUsesNormal ? m_TexGenNormalMask | bit : m_TexGenNormalMask & ~bit;
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                       int anisoLevel, bool hasMipMap, int)
{
    GetGLTextureNameGLES(texture);
    SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
    const GLenum target = TextureTarget(dimension);
    if (target)
    {
        const GraphicsCapabilities& caps = GetGraphicsCaps();
        if (caps.hasAnisoFilter)
            GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                     std::min(caps.maxAnisoLevel, anisoLevel)));
        const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode));
        if (!hasMipMap && filter == 2)
            filter = 1;
        const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
        static const GLint kMipFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                             GL_LINEAR_MIPMAP_LINEAR};
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag));
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                                 hasMipMap ? kMipFilters[std::clamp(filter, 0, 2)] : mag));
    }
    SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, 0.0f);
}

void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen,
                                          bool identity, const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= 16)
        return;
    TextureUnitStateGLES& state = m_TextureUnits[unit];
    state.SetTexGen(texGen);
    state.matrix = identity ? Matrix4x4f() : matrix;
    state.identityMatrix = identity;
    state.projectedMatrix =
        dimension == kTexDim2D && !identity &&
        (matrix[3] != 0.0f || matrix[7] != 0.0f || matrix[11] != 0.0f || matrix[15] != 1.0f);
    const uint32_t bit = 1u << unit;
    m_TexGenPositionMask =
        state.texGenUsesPosition ? m_TexGenPositionMask | bit : m_TexGenPositionMask & ~bit;
    m_TexGenNormalMask = state.texGenUsesNormal ? m_TexGenNormalMask | bit : m_TexGenNormalMask & ~bit;
}

void GfxDeviceGLES20::DestroyGpuProgram(ShaderLabSubProgram* subProgram)
{
    // Sub-programs come from the shader code, which owns and frees them; null is ignored.
    (void)subProgram;
}

void GfxDeviceGLES20::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                           const GpuProgramParameters* const params[kShaderTypeCount],
                                           const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    // Only the program code knows which programs are GLSL programs; without it there are none.
    GpuProgram* program = programs ? programs[kShaderVertex] : nullptr;
    const GpuProgramParameters* vertexParams = params ? params[kShaderVertex] : nullptr;
    if (program && program->GetImplType() == kGpuProgramImplGLSLES && vertexParams &&
        g_ProgramServices.applyGpuProgram)
    {
        m_ActiveProgram = program;
        m_ActiveParams = vertexParams;
        const uint8_t* buffer = paramsBuffer ? paramsBuffer[kShaderVertex] : nullptr;
        const size_t size = buffer ? size_t(std::max(vertexParams->GetValuesSize(), 0)) : 0;
        m_ParamBuffer.assign(buffer, buffer + size);
    }
    else
    {
        m_ActiveProgram = nullptr;
        m_ActiveParams = nullptr;
        m_ParamBuffer.clear();
    }
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    if (!g_VBOFactory)
    {
        ErrorString("Vertex buffers are not available in this build");
        return nullptr;
    }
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

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = new DynamicGLES2VBO(*this);
    return *m_DynamicVBO;
}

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
    if (!m_HelperFramebuffers[0] && GetGraphicsCaps().hasRenderToTexture)
        GLES_CHK(glGenFramebuffers(1, &m_HelperFramebuffers[0]));
    SetRenderTargetsGLES20(*this, count, colors, depth, mipLevel, cubeFace);
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    ResolveColorSurfaceGLES20(*this, source, destination);
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    DiscardContentsGLES20(*this, surface);
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int)
{
    return GetActiveColorSurfaceGLES20();
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return GetActiveDepthSurfaceGLES20();
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                      int dataSize, int width, int height, int format, int mipCount,
                                      uint32_t uploadFlags)
{
    SetTextureMemory(texture, UploadTexture2DGLES2(*this, texture, dimension, data, dataSize, width, height,
                                                   format, mipCount, uploadFlags));
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, int format, int colorSpace)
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
    const intptr_t name = LookupTextureIDMap(texture);
    if (name == 0)
        return;
    GLuint glName = GLuint(name);
    GLES_CHK(glDeleteTextures(1, &glName));
    for (TextureUnitStateGLES& unit : m_TextureUnits)
        if (unit.textureName == int(name))
            unit.Reset();
    EraseTextureIDMap(texture);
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
    DiscardBackBufferDepth();
}

void GfxDeviceGLES20::PresentFrame()
{
    // The rendering surface is the platform layer's; it presents what was drawn.
}

void GfxDeviceGLES20::FinishRendering()
{
    GLES_CHK(glFinish());
}

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateMode = type;
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    const size_t group = m_ImmediateMode == kPrimitiveTriangles ? 3 : 4;
    if (count >= size_t(kMaxImmediateVertices) && count % group == 0)
    {
        ImmediateEnd();
        ImmediateBegin(m_ImmediateMode);
    }
    m_ImmediateCurrent.position[0] = x;
    m_ImmediateCurrent.position[1] = y;
    m_ImmediateCurrent.position[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    uint32_t packed = 0;
    const float components[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        packed |= uint32_t(std::clamp(components[i], 0.0f, 1.0f) * 255.0f) << (8 * i);
    m_ImmediateCurrent.color = packed;
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    const int units = std::min(GetGraphicsCaps().maxTexImageUnits, 16);
    for (int i = 0; i < units; ++i)
    {
        m_ImmediateCurrent.texCoords[i][0] = x;
        m_ImmediateCurrent.texCoords[i][1] = y;
        m_ImmediateCurrent.texCoords[i][2] = z;
    }
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateCurrent.texCoords[unit][0] = x;
    m_ImmediateCurrent.texCoords[unit][1] = y;
    m_ImmediateCurrent.texCoords[unit][2] = z;
}

void GfxDeviceGLES20::ImmediateEnd()
{
    const int n = int(m_ImmediateVertices.size());
    if (n == 0)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const int attributes = std::max(caps.gles.maxAttributes, 3);
    for (int i = 0; i < attributes; ++i)
        GLES_CHK(glDisableVertexAttribArray(GLuint(i)));
    if (m_ImmediateMode == kPrimitiveQuads && !m_QuadIndexBuffer)
    {
        GLES_CHK(glGenBuffers(1, &m_QuadIndexBuffer));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer));
        GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12288, m_QuadIndices, GL_STATIC_DRAW));
        RegisterAllocationSite(uintptr_t(m_QuadIndexBuffer | 0xC0000000u), 12288, 0, __FILE__, __LINE__);
    }
    // Immediate geometry is drawn from client memory, as every dynamic geometry is under 2.0.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateMode == kPrimitiveQuads ? m_QuadIndexBuffer : 0));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(m_ImmediateVertices.data());
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    GLES_CHK(glEnableVertexAttribArray(0));
    GLES_CHK(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base));
    GLES_CHK(glEnableVertexAttribArray(2));
    GLES_CHK(glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + 12));
    GLES_CHK(glEnableVertexAttribArray(1));
    GLES_CHK(glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24));
    for (int t = 0; t < caps.maxTexCoords && t < 16 && 3 + t < caps.gles.maxAttributes; ++t)
    {
        GLES_CHK(glEnableVertexAttribArray(GLuint(3 + t)));
        GLES_CHK(glVertexAttribPointer(GLuint(3 + t), 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * t));
    }
    // The generated fixed-function program follows this draw's topology, not the last buffer's.
    SetPrimitiveType(m_ImmediateMode == kPrimitiveQuads ? kPrimitiveTriangles : m_ImmediateMode);
    PrepareDrawState(true);
    int primitives = 0;
    switch (m_ImmediateMode)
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
    if (primitives > 0 || m_ImmediateMode <= kPrimitiveLines)
        m_Stats.AddDrawCall(primitives, n);
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    for (int i = 0; i < attributes; ++i)
        GLES_CHK(glDisableVertexAttribArray(GLuint(i)));
    ForgetVertexAttribsGLES2();
    m_ImmediateVertices.clear();
}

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

void GfxDeviceGLES20::MakeHelperFramebuffers()
{
    for (GLuint& name : m_HelperFramebuffers)
        if (!name && GetGraphicsCaps().hasRenderToTexture)
            GLES_CHK(glGenFramebuffers(1, &name));
}

const BuiltinShaderParamIndices& GfxDeviceGLES20::IndicesOfBoundProgram(GLuint program)
{
    auto found = m_ExternalProgramIndices.find(program);
    if (found != m_ExternalProgramIndices.end())
        return found->second;
    BuiltinShaderParamIndices& indices = m_ExternalProgramIndices[program];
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

void GfxDeviceGLES20::SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry,
                                            const float* matrix, int rows)
{
    if (entry.location < 0)
        return;
    if (rows == 3)
        GLES_CHK(glUniformMatrix3fv(entry.location, 1, GL_FALSE, matrix));
    else
        GLES_CHK(glUniformMatrix4fv(entry.location, 1, GL_FALSE, matrix));
}

void GfxDeviceGLES20::UploadPerDrawMatrices(const BuiltinShaderParamIndices& indices)
{
    const auto& mat = indices.mat;
    const float scale = m_BuiltinParamValues.GetInstanceVectorParam().w;
    auto upload = [this](const BuiltinShaderParamIndices::MatrixParamData& entry, const Matrix4x4f& matrix)
    {
        if (entry.location >= 0)
            SetBuiltinMatrixParam(entry, matrix.GetPtr(), 4);
    };
    if (mat[kShaderInstanceMatMVP].location >= 0)
        upload(mat[kShaderInstanceMatMVP],
               Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), m_WorldViewMatrix));
    upload(mat[kShaderInstanceMatMV], m_WorldViewMatrix);
    if (mat[kShaderInstanceMatTransMV].location >= 0)
    {
        Matrix4x4f transposed = m_WorldViewMatrix;
        upload(mat[kShaderInstanceMatTransMV], transposed.Transpose());
    }
    if (mat[kShaderInstanceMatInvTransMV].location >= 0)
    {
        Matrix4x4f inverse;
        ScaledUpper3x3(m_WorldViewMatrix, m_Normalization, scale).InvertAffine(inverse);
        upload(mat[kShaderInstanceMatInvTransMV], inverse.Transpose());
    }
    upload(mat[kShaderInstanceMatM], m_WorldMatrix);
    if (mat[kShaderInstanceMatInvM].location >= 0)
    {
        Matrix4x4f inverse;
        ScaledUpper3x3(m_WorldMatrix, m_Normalization, scale).InvertAffine(inverse);
        upload(mat[kShaderInstanceMatInvM], inverse);
    }
    if (mat[kShaderInstanceMatNormalMatrix].location >= 0)
    {
        const Matrix4x4f m = ScaledUpper3x3(m_WorldViewMatrix, m_Normalization, scale);
        const float normal[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        SetBuiltinMatrixParam(mat[kShaderInstanceMatNormalMatrix], normal, 3);
    }
    const auto& scaleEntry = mat[kBuiltinInstanceMatrixParamCount];
    if (scaleEntry.location >= 0)
    {
        const ShaderVector4& v = m_BuiltinParamValues.GetInstanceVectorParam();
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
        Matrix4x4f texture;
        if (i < m_ActiveTextureUnits)
        {
            const TextureUnitStateGLES& unit = m_TextureUnits[i];
            const Matrix4x4f own = unit.identityMatrix ? Matrix4x4f() : unit.matrix;
            switch (unit.texGen)
            {
            case kTexGenNone:
            case kTexGenObject:
                texture = own;
                break;
            case kTexGenSphereMap:
            {
                const float length = std::sqrt(m_WorldViewMatrix[0] * m_WorldViewMatrix[0] +
                                               m_WorldViewMatrix[1] * m_WorldViewMatrix[1] +
                                               m_WorldViewMatrix[2] * m_WorldViewMatrix[2]);
                const float s = length > 0.0f ? 0.5f / length : 0.0f;
                Matrix4x4f bias;
                bias[0] = s, bias[5] = s, bias[10] = 0.0f, bias[12] = 0.5f, bias[13] = 0.5f;
                Matrix4x4f view = m_WorldViewMatrix;
                view[12] = view[13] = view[14] = 0.0f;
                texture = Multiply(Multiply(own, bias), view);
                break;
            }
            case kTexGenEyeLinear:
                texture = Multiply(own, m_WorldViewMatrix);
                break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                const float length =
                    std::sqrt(m_WorldMatrix[0] * m_WorldMatrix[0] + m_WorldMatrix[1] * m_WorldMatrix[1] +
                              m_WorldMatrix[2] * m_WorldMatrix[2]);
                Matrix4x4f scaleMatrix;
                const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
                scaleMatrix[0] = scaleMatrix[5] = scaleMatrix[10] = inverse;
                texture = Multiply(m_WorldViewMatrix, scaleMatrix);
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
    while (mode < 4 && glsl.GetGLProgram(mode) != glProgram)
        ++mode;
    if (mode == 4)
        return;
    GLSLUniformCache& cache = glsl.GetUniformCache(mode);
    const dynamic_array<float>& floats = block.GetFloats();
    for (const CustomPropertyBlock::Descriptor& entry : block.GetDescriptors())
    {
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

void GfxDeviceGLES20::PrepareDrawState(bool)
{
    ApplyPendingRenderTargets();
    if (m_TransformDirty & 3)
    {
        m_WorldViewMatrix = Multiply(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), m_WorldMatrix);
        m_TransformDirty &= ~3u;
    }
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    if (m_LightingEnabled)
    {
        values.SetVectorParam(kShaderVecFFMatEmission, m_Emissive[0], m_Emissive[1], m_Emissive[2],
                              m_Emissive[3]);
        values.SetVectorParam(kShaderVecFFMatAmbient, m_Ambient[0], m_Ambient[1], m_Ambient[2], m_Ambient[3]);
        values.SetVectorParam(kShaderVecFFMatDiffuse, m_Diffuse[0], m_Diffuse[1], m_Diffuse[2], m_Diffuse[3]);
        values.SetVectorParam(kShaderVecFFMatSpecular, m_Specular[0], m_Specular[1], m_Specular[2],
                              m_Specular[3]);
        values.SetVectorParam(kShaderVecFFMatShininess, m_Shininess, m_Shininess, m_Shininess, m_Shininess);
    }
    if (m_FogParams.fogMode >= kFogLinear)
    {
        const GfxFogParams& fog = m_FogParams;
        values.SetVectorParam(kShaderVecFFFogColor, fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
        float z = 0.0f, w = 0.0f;
        const float range = fog.end - fog.start;
        if (fog.fogMode == kFogLinear && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        values.SetVectorParam(kShaderVecFFFogParams, fog.density * 1.2011224f, fog.density * 1.442695f, z, w);
    }
    values.SetVectorParam(kShaderVecFFAlphaTestRef, m_AlphaRef, m_AlphaRef, m_AlphaRef, m_AlphaRef);

    GLuint program = 0;
    const BuiltinShaderParamIndices* indices = &m_DefaultBuiltinParamIndices;
    bool applied = false;
    if (m_ActiveProgram && g_ProgramServices.applyGpuProgram)
        applied =
            g_ProgramServices.applyGpuProgram(*this, m_ActiveProgram, m_ActiveParams, m_ParamBuffer.data(),
                                              m_FogParams.fogMode, program, indices);
    else
    {
        values.SetVectorParam(kShaderVecFFColor, m_CurrentColor[0], m_CurrentColor[1], m_CurrentColor[2],
                              m_CurrentColor[3]);
        for (int i = 0; i < m_ActiveTextureUnits && i < 8; ++i)
        {
            const float* c = m_TextureUnits[i].envColor;
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, c[0], c[1], c[2], c[3]);
        }
        if (g_ProgramServices.applyFixedFunctionProgram)
            applied = g_ProgramServices.applyFixedFunctionProgram(*this, program, indices);
    }
    if (!applied)
    {
        GLint bound = 0;
        GLES_CHK(glGetIntegerv(GL_CURRENT_PROGRAM, &bound));
        program = GLuint(bound);
        indices = program ? &IndicesOfBoundProgram(program) : &m_DefaultBuiltinParamIndices;
    }
    m_BuiltinParamIndices[kShaderVertex] = indices;
    if (program)
        UploadPerDrawMatrices(*indices);
    if (applied && program && m_ActiveProgram && m_ActiveParams)
        ApplyPropertyBlock(m_MaterialProperties, *m_ActiveProgram, *m_ActiveParams, program);
    m_MaterialProperties.Clear();
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_ActiveTextureUnits || m_ActiveProgram)
        return false;
    return m_TextureUnits[unit].texGenUsesPosition;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_ActiveTextureUnits || m_ActiveProgram)
        return false;
    return m_TextureUnits[unit].texGenUsesNormal;
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen() const
{
    return m_TexGenPositionMask != 0 && !m_ActiveProgram;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen() const
{
    return m_TexGenNormalMask != 0 && !m_ActiveProgram;
}

void GfxDeviceGLES20::DeleteFixedFunctionPrograms()
{
    if (g_ProgramServices.deleteFixedFunctionPrograms)
        g_ProgramServices.deleteFixedFunctionPrograms();
}

void GfxDeviceGLES20::ReloadResources()
{
    ForgetAllVBOs();
    if (m_DynamicVBO)
        m_DynamicVBO->RecreateBuffers();
    // The context is gone: framebuffers are forgotten before the render textures are released,
    // whose surfaces would otherwise delete framebuffers by names that may belong to new objects.
    m_HelperFramebuffers[0] = m_HelperFramebuffers[1] = 0;
    ClearFramebufferCache();
    // The generated fixed-function shaders and programs went with the context too: deleting them by
    // name after the reload has made new objects could delete those instead.
    if (g_ProgramServices.forgetFixedFunctionPrograms)
        g_ProgramServices.forgetFixedFunctionPrograms();
    ReloadGraphicsResources(7);
    // The element buffer belonged to the lost context: its name is dropped, not deleted.
    if (m_QuadIndexBuffer)
        UnregisterAllocationSite(uintptr_t(m_QuadIndexBuffer | 0xC0000000u));
    m_QuadIndexBuffer = 0;
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const int format = GetCurrentRTFormat();
    const bool listed = format >= 0 && format < kRenderTextureFormatCount &&
                        GetGraphicsCaps().supportsRenderTextureFormat[format];
    return listed ? format : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    return GetGraphicsCaps().supportsRenderTextureFormat[2] ? 2 : GetDefaultRTFormat();
}
