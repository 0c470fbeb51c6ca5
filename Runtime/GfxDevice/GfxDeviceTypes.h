#pragma once
// The plain types every device and every caller of the device share: enumerations whose
// values are part of the interface (shaders and the render pipeline pass them through
// unchanged), the render-state descriptions, fog and light records and the texture handle.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderTypeCount = 6, // tables indexed by shader type have six slots
};

// 0 means no texture; the others are the texture dimensions of the texture code.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
};

enum CompareFunction
{
    kFuncDisabled = 0, // drawn as always
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum CullMode
{
    kCullOff = 0,
    kCullFront,
    kCullBack,
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap,
    kTexGenObject,
    kTexGenEyeLinear,
    kTexGenCubeReflect,
    kTexGenCubeNormal,
};

enum FogMode
{
    kFogUnknown = -1, // marks an unknown mode in caches
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
};

enum ImmediateShapeType
{
    kShapeCube = 0,
    kShapeSphere = 1,
};

// Bits 0-1 normalization (0 none, 1 uniform scale, 2 non-uniform scale), bit 2 odd negative
// scale (the winding flips).
typedef uint32_t TransformType;
enum
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Which device this is; 8 is the OpenGL ES 2.0 device (the other values are other devices').
enum GfxDeviceRenderer
{
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES30 = 11,
};

// Clear flags.
enum
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Render-state descriptions. Every field, in order, is part of the key that makes one state
// object per distinct description; a boolean counts only as exactly 0 or 1.
struct GfxBlendState
{
    uint32_t srcBlend = kBlendOne;
    uint32_t dstBlend = kBlendZero;
    uint32_t srcBlendAlpha = kBlendOne;
    uint32_t dstBlendAlpha = kBlendZero;
    uint32_t blendOp = kBlendOpAdd;
    uint32_t blendOpAlpha = kBlendOpAdd;
    uint32_t renderTargetWriteMask = 15; // bit 3 red, 2 green, 1 blue, 0 alpha
    uint32_t alphaTest = kFuncDisabled;
    uint32_t reserved = 0; // part of the key; no device reads it
};

struct GfxDepthState
{
    uint32_t depthWrite = 1; // a bool in a 32-bit field
    uint32_t depthFunc = kFuncLEqual;
};

struct GfxStencilState
{
    uint32_t stencilEnable = 0;
    uint32_t readMask = 255;  // 8-bit value
    uint32_t writeMask = 255; // 8-bit value
    uint32_t stencilFuncFront = kFuncAlways;
    uint32_t stencilPassOpFront = kStencilOpKeep;
    uint32_t stencilFailOpFront = kStencilOpKeep;
    uint32_t stencilZFailOpFront = kStencilOpKeep;
    uint32_t stencilFuncBack = kFuncAlways;
    uint32_t stencilPassOpBack = kStencilOpKeep;
    uint32_t stencilFailOpBack = kStencilOpKeep;
    uint32_t stencilZFailOpBack = kStencilOpKeep;
};

struct GfxRasterState
{
    uint32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

// State objects: opaque and immutable, owned by the device until it is destroyed; callers
// compare them by pointer. Each begins with a copy of its description; a device may derive
// from them to append its API values.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

struct GfxFogParams
{
    int32_t fogMode = kFogUnknown;
    float color[4] = {0, 0, 0, 0};
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

struct GfxVertexLight
{
    float position[3] = {0, 0, 0}; // the direction for a directional light
    float spotDirection[3] = {0, 0, 1};
    float color[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f; // degrees; zero or less: not a spot light
    int32_t type = 1;       // 1 directional
};

// Process-wide texture handle; 0 means no texture.
typedef uint32_t TextureID;

// One texture stage as texture combiners and materials hand it to the device.
struct TexEnvData
{
    TextureID texture = 0;
    uint32_t reserved = 0;
    float mipBias = 0.0f;
    uint16_t flags = 0; // bits 0-3 TextureDimension, 4-7 TexGenMode, bit 8 identity matrix
    // The two bytes before the matrix, named so that a stage copied whole into a value buffer
    // (which is compared byte for byte) carries no undefined bytes.
    uint16_t unused = 0;
    Matrix4x4f matrix;
};
static_assert(sizeof(TexEnvData) == 80, "a texture stage has no padding");

// Integer pixel rectangle.
struct GfxRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A render surface (colour or depth) as the render-surface code makes it.
struct RenderSurfaceBase;
struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};

// Types that belong to other parts of the engine; the device passes them through.
class VBO;
class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramCreateOutput;
class ShaderLabSubProgram;
class ShaderPropertySheet;
class CustomPropertyBlock;
struct TextureCombinersHandle;
struct TexEnvRecord;
struct SkinMeshInfo;
class GPUSkinningInfo;
class ImageReference;
class RenderTexture;
