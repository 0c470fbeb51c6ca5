#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/GLES30/TransformFeedbackSkinningInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
VBO* CreateDefaultVBO(GfxDeviceGLES30& device)
{
    return CreateGLES3VBO(device);
}

DynamicVBO* CreateDefaultDynamicVBO(GfxDeviceGLES30& device)
{
    return CreateDynamicGLES3VBO(device);
}

GLES3VBOFactory g_VBOFactory = CreateDefaultVBO;
GLES3DynamicVBOFactory g_DynamicVBOFactory = CreateDefaultDynamicVBO;

int GetInteger(uint32_t name, int32_t preset = 0)
{
    int32_t value = preset;
    GetGLESQueries().GetInteger(name, &value);
    return value;
}

bool Has(const char* extension)
{
    return QueryGLExtension(extension);
}

GLenum TextureTarget30(TextureDimension dimension)
{
    switch (dimension)
    {
    case kTexDim2D:
        return GL_TEXTURE_2D;
    case kTexDim3D:
        return GL_TEXTURE_3D;
    case kTexDimCUBE:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return 0;
    }
}

bool IsMaliEmulator()
{
    return GetGraphicsCaps().rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
}
} // namespace

void SetGLES3VBOFactory(GLES3VBOFactory factory)
{
    g_VBOFactory = factory ? factory : CreateDefaultVBO;
}

void SetGLES3DynamicVBOFactory(GLES3DynamicVBOFactory factory)
{
    g_DynamicVBOFactory = factory ? factory : CreateDefaultDynamicVBO;
}

void InitGLES3Caps(GraphicsCapabilities& caps)
{
    InitGLES3CommonCaps(caps);
    GLESCapabilities& gles = caps.gles;
    caps.shaderCapsLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisoFilter = Has("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    caps.maxTexUnits = std::clamp(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16), 1, 16);
    caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits;
    caps.maxMRTs = std::min(GetInteger(GL_MAX_COLOR_ATTACHMENTS, 0), 4);
    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasMipLevelBias = caps.hasMipMaxLevel = caps.hasColorBlendFactors = true;
    caps.hasSeparateAlphaBlend = caps.hasBlendSub = caps.hasBlendMinMax = true;
    caps.hasRenderTextureMipMaps = false;

    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[10] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt3");
    caps.supportsTextureFormat[12] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt5");
    caps.supportsTextureFormat[14] = Has("GL_APPLE_texture_format_BGRA8888");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = pvrtc;
    const bool atc = Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = caps.supportsTextureFormat[36] = atc;
    caps.supportsTextureFormat[34] = true; // uploaded as ETC2
    for (int format = 41; format <= 47; ++format)
        caps.supportsTextureFormat[format] = true;
    const bool astc = Has("GL_KHR_texture_compression_astc_ldr");
    for (int format = 48; format <= 59; ++format)
        caps.supportsTextureFormat[format] = astc;

    bool* rt = caps.supportsRenderTextureFormat;
    for (int format : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        rt[format] = true;
    const bool colorBufferFloat = Has("GL_EXT_color_buffer_float");
    for (int format : {2, 9, 11, 12, 13, 14, 15})
        rt[format] = colorBufferFloat;
    rt[10] = false;

    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasSRGB = false;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasPackedDepthStencil = caps.hasStencilInDepthTexture = caps.hasNativeDepthTexture = true;
    caps.hasDepthStencilTexture = caps.hasNativeShadowMap = caps.hasTwoSidedStencil = true;
    caps.hasVertexHalfFloat = true;
    gles.maxUniformBlockSize = GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    gles.maxVertexUniformComponents = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.gpuSkinningSupported = true;
    gles.useMappedUniformBuffers = gles.allowUniformBufferSkinning = !gles.isAdreno;
    gles.avoidMappedDynamicChunks = gles.isAdreno;
    gles.flushBeforeTransformFeedback = IsMaliEmulator();
}

GfxDevice* CreateGfxDeviceGLES30()
{
    InitGLES3Caps(GetGraphicsCaps());
    return new GfxDeviceGLES30();
}

GfxDevice* CreateGfxDeviceGLES()
{
    return GetGLESContextMajorVersion() >= 3 ? CreateGfxDeviceGLES30() : CreateGLES20GfxDevice();
}

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLES20(NoSetUp{})
{
    PrintConsole("Creating OpenGL ES 3.0 graphics device\n");
    CommonInit();
    m_QuadIndices = static_cast<uint16_t*>(VANTU_MALLOC(kMemGfxDevice, 2048 * 6 * sizeof(uint16_t)));
    for (int q = 0; q < 2048; ++q)
    {
        const uint16_t pattern[6] = {1, 2, 0, 2, 3, 0};
        for (int i = 0; i < 6; ++i)
            m_QuadIndices[q * 6 + i] = uint16_t(q * 4 + pattern[i]);
    }
    SetActiveConstantBuffers(&m_ConstantBuffers);
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES30;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_FurtherFlag = false;
    m_CurrentBlendState = nullptr;
    m_CurrentStencilState = nullptr;
    m_CurrentRasterState = nullptr;
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    CleanupTransformFeedbackSkinning();
    GetFixedFunctionProgramCache(300).Clear();
    m_ConstantBuffers.Clear();
    if (GetActiveConstantBuffers() == &m_ConstantBuffers)
        SetActiveConstantBuffers(nullptr);
}

void GfxDeviceGLES30::InvalidateState()
{
    GfxDeviceGLES20::InvalidateState();
    m_BlockSource = nullptr;
}

void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dimension,
                                 float bias)
{
    if (unit < 0 || unit >= 16)
        return;
    const intptr_t name = LookupTextureIDMap(texture);
    if (name == 0 || dimension == 1)
        return; // no GL texture: nothing changes, not even the active unit
    SetActiveTextureUnit(unit);
    TextureUnitStateGLES& state = m_TextureUnits[unit];
    if (!(unit < m_ActiveTextureUnits && state.textureName == int(name) && state.dimension == dimension))
    {
        if (const GLenum target = TextureTarget30(dimension))
            GLES_CHK(glBindTexture(target, GLuint(name)));
        m_ActiveTextureUnits = std::max(m_ActiveTextureUnits, unit + 1);
        state.textureName = int(name);
        state.dimension = dimension;
        if (state.texGen == -1)
            state.SetTexGen(kTexGenNone);
        const uint32_t bit = 1u << unit;
        m_TexGenPositionMask =
            state.texGenUsesPosition ? m_TexGenPositionMask | bit : m_TexGenPositionMask & ~bit;
        m_TexGenNormalMask = state.texGenUsesNormal ? m_TexGenNormalMask | bit : m_TexGenNormalMask & ~bit;
    }
    if (bias != std::numeric_limits<float>::infinity())
        state.unusedBias = bias;
}

VBO* GfxDeviceGLES30::CreateVBO()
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

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    if (!m_DynamicVBO && g_DynamicVBOFactory)
        m_DynamicVBO = g_DynamicVBOFactory(*this);
    return GfxDeviceGLES20::GetDynamicVBO();
}

void GfxDeviceGLES30::SetConstantBufferInfo(int id, int size)
{
    m_ConstantBuffers.Create(id, size);
}

void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    GfxDeviceGLES20::DeleteTexture(texture);
    if (GetGraphicsCaps().gles.flushBeforeTransformFeedback)
    {
        // That emulator reuses a deleted name too early; taking one more name moves it on.
        GLuint spare = 0;
        GLES_CHK(glGenTextures(1, &spare));
    }
}

void GfxDeviceGLES30::SetBuiltinMatrixParam(const BuiltinShaderParamIndices::MatrixParamData& entry,
                                            const float* matrix, int rows)
{
    if (entry.location < 0)
        return;
    if (entry.bank < 0)
    {
        GfxDeviceGLES20::SetBuiltinMatrixParam(entry, matrix, rows);
        return;
    }
    const GpuProgramParameters* params = GetAppliedGpuProgramParameters();
    if (!params || entry.bank >= int(params->GetConstantBuffers().size()))
        return;
    const GpuProgramParameters::ConstantBuffer& block = params->GetConstantBuffers()[size_t(entry.bank)];
    const int index = m_ConstantBuffers.FindIndex(block.name, block.bindIndex, block.size);
    if (index < 0)
        return;
    if (rows == 3)
    {
        // A 3x3 matrix in a block takes three 16-byte columns.
        float columns[12] = {matrix[0], matrix[1], matrix[2], 0,         matrix[3], matrix[4],
                             matrix[5], 0,         matrix[6], matrix[7], matrix[8], 0};
        m_ConstantBuffers.SetData(index, entry.location, columns, sizeof(columns));
    }
    else
        m_ConstantBuffers.SetData(index, entry.location, matrix, 64);
}

void GfxDeviceGLES30::PrepareDrawState(bool fromVertexBuffer)
{
    GfxDeviceGLES20::PrepareDrawState(fromVertexBuffer);
    m_ConstantBuffers.Commit();
}

void GfxDeviceGLES30::ReloadResources()
{
    // The context is gone: its buffers are forgotten, and the blocks are announced again as
    // programs are made.
    m_ConstantBuffers.Clear();
    GfxDeviceGLES20::ReloadResources();
}

void GfxDeviceGLES30::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, uint32_t)
{
    ErrorString("Texture upload is not available in this build");
}

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    if (!GetGraphicsCaps().gles.gpuSkinningSupported)
        return nullptr;
    return new TransformFeedbackSkinningInfo();
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (!info)
        return;
    info->SkinMesh(lastThisFrame);
    if (lastThisFrame)
    {
        // Skinning bound its own program, vertex array and (for bone textures) unit 0.
        m_ActiveTextureUnit = -1;
        m_TextureUnits[0].textureName = -1;
    }
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* skin,
                                           bool dirty)
{
    if (info)
        info->UpdateSourceData(vertices, skin, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info)
        info->UpdateSourceBones(boneCount, poses);
}
