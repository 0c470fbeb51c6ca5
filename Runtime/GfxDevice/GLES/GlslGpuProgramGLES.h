#pragma once
// A GLSL program of the OpenGL ES devices: one program text cut into its vertex and fragment
// shaders, attributes bound to the devices' fixed locations, linked (or loaded from the program
// binary cache), and its uniforms listed as parameters. Fog variants (modes 1-3) are patched
// copies of the same texts, built on first use; a variant that fails stays failed and the draw
// goes on without fog.
#include <string>

#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"

class GlslGpuProgramGLES : public GpuProgramGL
{
  public:
    // `text` without its "!!GLES" or "!!GLES3" tag.
    GlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output);
    ~GlslGpuProgramGLES() override;
    void Apply() override {}

    // The fog mode whose GL program will be used: `fogMode` when that variant exists or could
    // be built now, 0 otherwise.
    int GetFogVariant(int fogMode, GpuProgramParameters& params, ChannelAssigns& channels);
    // Makes the variant of the device's fog mode current and uploads the values; answers the
    // fog mode used. `values` follows the value-buffer layout of `params`.
    int ApplyParameters(const GpuProgramParameters& params, const uint8_t* values);

    const std::string& GetVertexSourceText() const { return m_VertexSourceText; }
    bool IsFogVariantFailed(int fogMode) const { return m_FogVariantFailed[fogMode]; }
    // The values last sent to the uniforms of a fog mode's variant.
    GLSLUniformCache& GetUniformCache(int fogMode) { return m_UniformCaches[fogMode & 3]; }

  private:
    bool CompileGLSLProgram(int fogMode, const std::string& vertex, const std::string& fragment,
                            ChannelAssigns* channels);
    void DeleteVariant(int fogMode);

    GLSLUniformCache m_UniformCaches[4];
    std::string m_VertexSourceText;
    GLuint m_VertexShaders[4] = {0, 0, 0, 0};
    GLuint m_FragmentShaders[4] = {0, 0, 0, 0};
    int m_FogColorLocations[4] = {-1, -1, -1, -1};
    int m_FogParamsLocations[4] = {-1, -1, -1, -1};
    bool m_FogVariantFailed[4] = {false, false, false, false};
};

// Binds the attributes a vertex text names at the fixed locations and records their channels;
// false when a location is beyond the attribute budget (binding stops there).
bool BindVertexAttributesFromText(GLuint program, const std::string& vertexText, ChannelAssigns* channels);
// Binds every active attribute of `from` in `program` at the location it has in `from` (the fog
// variants take the bindings of the mode-0 program).
void CopyAttributeBindings(GLuint program, GLuint from);
// Binds every fixed attribute location below the attribute budget (the generated programs).
void BindFixedAttributeLocations(GLuint program);
// Binds a device texture to a GLSL program's unit with no mip bias.
void SetShaderTexture(ShaderType shaderType, int unit, int sampler, TextureDimension dimension,
                      TextureID texture);
