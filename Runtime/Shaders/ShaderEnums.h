#pragma once
// The value classes of shader render state, shared by the shader text, its parse tree and the
// runtime model. Enumerated values are stored as floats in state values (a state value may
// name a property instead). The enumerations the graphics device shares with its callers are
// the device's own (one definition in the process); the names the language has beyond them are
// added here with the same values.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

typedef BlendMode BlendFactor;

// Logical operations follow the five arithmetic ones.
constexpr BlendOp kBlendOpLogicalClear = BlendOp(5);
constexpr BlendOp kBlendOpLogicalSet = BlendOp(6);
constexpr BlendOp kBlendOpLogicalCopy = BlendOp(7);
constexpr BlendOp kBlendOpLogicalCopyInverted = BlendOp(8);
constexpr BlendOp kBlendOpLogicalNoop = BlendOp(9);
constexpr BlendOp kBlendOpLogicalInvert = BlendOp(10);
constexpr BlendOp kBlendOpLogicalAnd = BlendOp(11);
constexpr BlendOp kBlendOpLogicalNand = BlendOp(12);
constexpr BlendOp kBlendOpLogicalOr = BlendOp(13);
constexpr BlendOp kBlendOpLogicalNor = BlendOp(14);
constexpr BlendOp kBlendOpLogicalXor = BlendOp(15);
constexpr BlendOp kBlendOpLogicalEquiv = BlendOp(16);
constexpr BlendOp kBlendOpLogicalAndReverse = BlendOp(17);
constexpr BlendOp kBlendOpLogicalAndInverted = BlendOp(18);
constexpr BlendOp kBlendOpLogicalOrReverse = BlendOp(19);
constexpr BlendOp kBlendOpLogicalOrInverted = BlendOp(20);

// -1: the pass takes the fog mode of the scene.
constexpr FogMode kFogGlobal = FogMode(-1);
constexpr TexGenMode kTexGenDisabled = kTexGenNone;
constexpr TextureDimension kTexDim1D = TextureDimension(1);
constexpr TextureDimension kTexDimAny = TextureDimension(5);

constexpr VertexComponent kVertexCompTexCoord1 = VertexComponent(6);
constexpr VertexComponent kVertexCompTexCoord2 = VertexComponent(7);
constexpr VertexComponent kVertexCompTexCoord3 = VertexComponent(8);
constexpr VertexComponent kVertexCompTexCoord4 = VertexComponent(9);
constexpr VertexComponent kVertexCompTexCoord5 = VertexComponent(10);
constexpr VertexComponent kVertexCompTexCoord6 = VertexComponent(11);
constexpr VertexComponent kVertexCompTexCoord7 = VertexComponent(12);
constexpr VertexComponent kVertexCompAttrib15 = VertexComponent(kVertexCompAttrib0 + 15);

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
