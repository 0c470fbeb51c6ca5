#pragma once
// The small GL routines every GLSL program of the OpenGL ES devices shares: the current-program
// record, the per-variant uniform-value cache, the uniform-block buffer set of the 3.0 device,
// the table of light-state uniform names, compiling with error reports, cutting a combined
// program text into its stages and listing a linked program's uniforms as parameters.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

class GpuProgramParameters;
struct PropertyNameSet;

// glUseProgram only when the program differs from the one recorded as current.
void UseGLProgram(GLuint program);
// Forgets the record (a state invalidation); the next UseGLProgram always reaches GL.
void InvalidateCurrentGLProgram();
GLuint GetCurrentGLProgram();

enum GLSLObjectKind
{
    kGLSLVertexShader = 0,
    kGLSLFragmentShader = 1,
    kGLSLProgram = 2,
};

// Compiles one source string; on failure the error report runs with the text.
bool CompileGLSLShader(GLuint shader, GLSLObjectKind kind, const char* text);
// Reports a shader's or program's info log (at most 4,096 characters) to the error log; with
// a text, the shader name, the stage and the text come first. An empty log reports nothing.
void ReportGLSLErrors(GLuint object, int kind, const char* text = nullptr);

// The last values sent per uniform location of one linked program: 16-byte slots, first
// filled with 0xFF so that the first store of almost any value is sent.
struct GLSLUniformCache
{
    int count = 0;
    float* slots = nullptr; // 4 floats (or ints) per location

    void Init(const GpuProgramParameters* params, int fogParamsLocation, int fogColorLocation);
    void Free();
    void Set1(bool isInt, int location, const void* value) { Set(isInt, location, value, 1); }
    void Set2(bool isInt, int location, const void* value) { Set(isInt, location, value, 2); }
    void Set3(bool isInt, int location, const void* value) { Set(isInt, location, value, 3); }
    void Set4(bool isInt, int location, const void* value) { Set(isInt, location, value, 4); }
    void SetByDimension(int columns, bool isInt, int location, const void* value);
    static void SetMatrix4(int location, const float* value);

  private:
    void Set(bool isInt, int location, const void* value, int components);
};

// Uniform blocks with CPU copies, one GL buffer each, keyed by block name ID and size.
class ConstantBuffersGLES
{
  public:
    struct Entry
    {
        uint8_t* data = nullptr;
        int size = 0;
        GLuint buffer = 0;
        int16_t bindPoint = -1;
        bool dirty = false;
    };

    ~ConstantBuffersGLES() { Clear(); }
    void Clear();
    // Drops the buffers' names without GL calls (a lost context took them).
    void Forget();
    void Create(int nameID, int size);
    int FindIndex(int nameID, int bindPoint, int size);
    void ResetBindings();
    void SetData(int index, int offset, const void* bytes, int length);
    void Commit();
    int GetCount() const { return int(m_Entries.size()); }
    const Entry& GetEntry(int index) const { return m_Entries[size_t(index)]; }

  private:
    std::vector<Entry> m_Entries;
    std::vector<uint32_t> m_Keys;
    GLuint m_Bound[16] = {};
};

// The uniform-block set of the device in use (the 3.0 device registers its own); null on 2.0.
ConstantBuffersGLES* GetActiveConstantBuffers();
void SetActiveConstantBuffers(ConstantBuffersGLES* buffers);

// The parameters of the program applied last (GLSL or fixed-function): where the device finds
// the uniform blocks that built-in matrices live in.
const GpuProgramParameters* GetAppliedGpuProgramParameters();
void SetAppliedGpuProgramParameters(const GpuProgramParameters* params);

// The light and light-model uniform names mapped to the engine's built-in names; null when the
// name has no replacement.
const char* FindBuiltinUniformReplacement(const char* name);

// Whether a reflected uniform is an array: more than one element, or a name (of `length`
// characters) ending in "[0]", which `endsWithArrayZero` tells. The GLSL helpers of the shader
// system offer it too (GLSLUtilities.h); it lives here, below them, for the reflection.
bool IsGLSLArrayUniform(const char* name, int length, int size, bool& endsWithArrayZero);
// Lists uniform blocks, uniforms and (when asked) samplers of a linked program into `params`.
void FillGLSLProgramParameters(GLuint program, GpuProgramParameters& params, PropertyNameSet* propertyNames,
                               bool registerSamplers);
// Makes the program current, runs the listing with samplers and announces every uniform block
// to the active device.
void FillProgramParameters(GLuint program, GpuProgramParameters& params, PropertyNameSet* propertyNames);

// Cuts "#ifdef NAME ... #endif" (nesting counted) out of `text`: the body, with the directive
// and its "#endif" (plus the character after it) removed from `remainder`. Without the opening
// directive or its "#endif" the body is empty and the remainder unchanged.
std::string ExtractShaderSection(const std::string& text, const char* name, std::string& remainder);
// The fragment text with the default float precision inserted after its leading blanks and
// directive lines.
std::string InsertFragmentPrecision(const std::string& fragment, bool highp);
