#pragma once
// The shader system's process-wide objects (global property sheet, maximum LOD, one default
// texture environment per dimension) and the chain that finds the value a shader property
// has now: the given sheet, then the global sheet, then the device's built-in parameters, then
// a default. Unguarded: the thread that loads and renders shaders.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class BuiltinShaderParamValues;

namespace Prismel
{
class PropertySheet;
class TexEnv;

enum PropertySource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNone = 3,
    kPropertySourceDefault = 4,
};

// Null before InitializeShaderSystem and after ShutdownShaderSystem.
PropertySheet* GetGlobalProperties();
int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);
// The default environment of a dimension 0-5 (others give that of 5, "any").
TexEnv* GetDefaultTexEnv(int32_t dimension);

float ResolveFloatProperty(const PropertySheet* sheet, int32_t id, int& source);
const float* ResolveVectorProperty(const PropertySheet* sheet, int32_t id, int& source);
const Matrix4x4f* ResolveMatrixProperty(const PropertySheet* sheet, int32_t id, int wanted, int& count,
                                        int& source);
uint32_t ResolveBufferProperty(const PropertySheet* sheet, int32_t id, int& source);
const TexEnv* FindTexEnv(const PropertySheet* sheet, int32_t id, int32_t dimension, int& source);
void GetTexEnvInfo(const PropertySheet* sheet, int32_t id, int32_t& dimension, int32_t& texGen);

// The device's built-in parameter values; a block of the shader system's own while no device is
// installed, so that lookups never reach a null device.
BuiltinShaderParamValues& GetBuiltinParamValues();
// The texture of a built-in texture environment (0 for an index out of range), and a store into a
// built-in vector (ignored out of range).
int32_t GetBuiltinTexEnvTexture(int index);
void SetBuiltinVector(int index, const float value[4]);
} // namespace Prismel

// Once until the next shutdown; the shader asset and graphics start-up call it.
void InitializeShaderSystem();
// Destroys the globals, clears the property-name, tag and keyword registries and the parser's
// current shader name.
void ShutdownShaderSystem();
