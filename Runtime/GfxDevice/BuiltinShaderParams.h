#pragma once
// Uniform names the device fills by itself, their storage and the per-program table of where
// a program declares the per-draw ones. Five name tables, each a list of (name, index) pairs
// sorted by byte-wise string order (aliases included) and searched by exact name.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

constexpr int kBuiltinVectorParamCount = 118;
constexpr int kBuiltinMatrixParamCount = 15;
constexpr int kBuiltinTexEnvParamCount = 14;
constexpr int kBuiltinInstanceMatrixParamCount = 15;
constexpr int kBuiltinInstanceVectorParamCount = 1;

// Indices of the vector table that the devices address by name.
enum BuiltinVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecProjectionParams = 36,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102,
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
};

enum BuiltinMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
};

enum BuiltinInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6,
    kShaderInstanceMatNormalMatrix = 14,
};

struct ShaderVector4
{
    float x = 0, y = 0, z = 0, w = 0;
};

// The values of the vector, matrix and texture-environment tables plus the per-draw scale.
// Setting a parameter is a plain store; the device reads the block when it draws.
class BuiltinShaderParamValues
{
  public:
    BuiltinShaderParamValues();

    const ShaderVector4& GetVectorParam(int index) const { return m_Vectors[index]; }
    void SetVectorParam(int index, const ShaderVector4& value) { m_Vectors[index] = value; }
    void SetVectorParam(int index, float x, float y, float z, float w) { m_Vectors[index] = {x, y, z, w}; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_Matrices[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& value) { m_Matrices[index] = value; }
    const TexEnvData& GetTexEnvParam(int index) const { return m_TexEnvs[index]; }
    TexEnvData& GetWritableTexEnvParam(int index) { return m_TexEnvs[index]; }
    const ShaderVector4& GetInstanceVectorParam() const { return m_Scale; }
    void SetInstanceVectorParam(const ShaderVector4& value) { m_Scale = value; }

  private:
    ShaderVector4 m_Vectors[kBuiltinVectorParamCount];
    Matrix4x4f m_Matrices[kBuiltinMatrixParamCount];
    TexEnvData m_TexEnvs[kBuiltinTexEnvParamCount];
    ShaderVector4 m_Scale; // vantu_Scale
};

// Per program: where it declares the per-draw matrices (table 4) and vantu_Scale (table 5).
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int32_t location = -1; // -1: the program does not use it
        uint16_t rows = 0;     // for vantu_Scale: its component count, 1-4
        uint16_t cols = 0;
        int32_t bank = -1;
    };
    MatrixParamData mat[kBuiltinInstanceMatrixParamCount + kBuiltinInstanceVectorParamCount];

    // Fill the entry of a table-4 (table-5) name; false and no change for an unknown name.
    bool SetInstanceMatrixParam(const char* name, int location, int rows, int cols, int bank);
    bool SetInstanceVectorParam(const char* name, int location, int rows, int bank);
};

// Built and freed with the shader system.
void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

bool GetBuiltinVectorParamIndex(const char* name, int& index);
bool GetBuiltinMatrixParamIndex(const char* name, int& index);
bool GetBuiltinTexEnvParamIndex(const char* name, int& index);
bool GetBuiltinInstanceMatrixParamIndex(const char* name, int& index);
bool GetBuiltinInstanceVectorParamIndex(const char* name, int& index);
// The primary name of an index; null for an index out of range.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
const char* GetBuiltinInstanceMatrixParamName(int index);
