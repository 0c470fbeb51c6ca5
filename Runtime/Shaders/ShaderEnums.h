#pragma once
// The value classes of shader render state, shared by the shader text, its parse tree and the
// runtime model. Enumerated values are stored as floats in state values (a state value may
// name a property instead).

enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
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
};

enum CullMode
{
    kCullOff = 0,
    kCullFront,
    kCullBack,
};

enum BlendFactor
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
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpLogicalClear,
    kBlendOpLogicalSet,
    kBlendOpLogicalCopy,
    kBlendOpLogicalCopyInverted,
    kBlendOpLogicalNoop,
    kBlendOpLogicalInvert,
    kBlendOpLogicalAnd,
    kBlendOpLogicalNand,
    kBlendOpLogicalOr,
    kBlendOpLogicalNor,
    kBlendOpLogicalXor,
    kBlendOpLogicalEquiv,
    kBlendOpLogicalAndReverse,
    kBlendOpLogicalAndInverted,
    kBlendOpLogicalOrReverse,
    kBlendOpLogicalOrInverted,
};

enum FogMode
{
    kFogGlobal = -1,
    kFogDisabled = 0,
    kFogLinear,
    kFogExp,
    kFogExp2,
};

enum ColorMaterialMode
{
    kColorMatNone = 0,
    kColorMatEmission,
    kColorMatAmbientAndDiffuse,
};

enum CombinerSource
{
    kCombPrevious = 0,
    kCombTexture,
    kCombConstant,
    kCombPrimary,
    kCombPreviousAlpha,
    kCombTextureAlpha,
    kCombConstantAlpha,
    kCombPrimaryAlpha,
};

enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap,
    kTexGenObject,
    kTexGenEyeLinear,
    kTexGenCubeReflect,
    kTexGenCubeNormal,
};

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D,
    kTexDim2D,
    kTexDim3D,
    kTexDimCUBE,
    kTexDimAny,
};

// Bind targets of vertex channels; ATTRn is kVertexCompAttrib0 + n.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex,
    kVertexCompColor,
    kVertexCompNormal,
    kVertexCompTexCoord,
    kVertexCompTexCoord0,
    kVertexCompTexCoord1,
    kVertexCompTexCoord2,
    kVertexCompTexCoord3,
    kVertexCompTexCoord4,
    kVertexCompTexCoord5,
    kVertexCompTexCoord6,
    kVertexCompTexCoord7,
    kVertexCompAttrib0,
    kVertexCompAttrib15 = kVertexCompAttrib0 + 15,
    kVertexCompCount,
};
