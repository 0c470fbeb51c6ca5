#pragma once
// Fixed-function state on OpenGL ES: the device's lights, material, fog, alpha test and
// texture-combiner stages condensed into a small key, and the GLSL vertex and fragment shaders
// generated for a key. The generated text is exact: equal keys give byte-equal shaders, so the
// device's caches and the driver's program binaries can be shared.
#include <cstdint>
#include <string>

// The key. Filled with 0xFF bytes first and then field by field, so equal states compare equal.
struct FixedFunctionStateGLES
{
    uint32_t colorCombiners[8]; // stages beyond the count keep 0xFFFFFFFF
    uint32_t alphaCombiners[8];
    int32_t texGenModes[8]; // 2 object-space coordinates, 4 cube reflection, others plain
    uint32_t lightTypes;    // 4 bits per light: 0 spot, 1 directional, 2 point
    uint32_t texMatrixBits; // bit 2i: stage i uses its matrix; bit 2i+1: stage i divides by w
    uint8_t cubeMask;
    uint8_t stageCount;
    uint8_t lightCount;
    int8_t fogMode;
    uint8_t alphaFunc; // 0: no alpha test in the shader
    uint8_t flags;
};

enum FixedFunctionFlags
{
    kFFLighting = 1 << 0,
    kFFSpecular = 1 << 1,
    kFFAllLightsDirectional = 1 << 2,
    kFFPoints = 1 << 3,
    kFFColorFromUniform = 1 << 4,
    kFFColorMaterialAmbientDiffuse = 1 << 5,
    kFFColorMaterialEmission = 1 << 6,
};

struct DeviceStateGLES20;
// The primitive type of the next draw (the vertex-buffer code sets it before drawing).
void SetPrimitiveType(DeviceStateGLES20& state, int type);

struct GfxFogParams;
void BuildFixedFunctionStateGLES(const DeviceStateGLES20& state, const GfxFogParams& fog,
                                 FixedFunctionStateGLES& key);

// Version 200 for OpenGL ES 2.0, 300 for 3.0.
std::string GenerateFixedFunctionVertexShaderGLSL(const FixedFunctionStateGLES& key, int version);
std::string GenerateFixedFunctionFragmentShaderGLSL(const FixedFunctionStateGLES& key, int version);

// The orders of the device's three caches: each compares only the fields its product reads.
struct FixedFunctionProgramKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const;
};
struct FixedFunctionVertexKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const;
};
struct FixedFunctionFragmentKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const;
};

// The property IDs of the two uniform blocks the generated 3.0 vertex shaders declare,
// "_ffTransform" and "_ffUVTransform", which the 3.0 device fills. They are made at start-up,
// once the shader system names the properties (-1 until then), so that they are the IDs under
// which the programs' block lists carry the blocks.
void InitFixedFunctionPropertyIDsGLES();
int32_t GetFFTransformPropertyID();
int32_t GetFFUVTransformPropertyID();
