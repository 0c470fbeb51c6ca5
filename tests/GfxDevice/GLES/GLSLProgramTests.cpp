// GLSL programs from program texts on the live context (whichever device the context asks
// for), their parameters, the uniform cache and the program kinds.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "GfxDevice/GLES/ProgramDeviceFixture.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/ShaderBinaryCache.h"

namespace
{
const float kWhite[4] = {1, 1, 1, 1};

// A program text with shared declarations, a vertex and a fragment section, for the device's
// shading language.
std::string ProgramText(bool es3, const std::string& shared, const std::string& vertex,
                        const std::string& fragment)
{
    // The tag is followed directly by #version, with no line break between, because GLSL ES
    // requires that directive to come first once the tag is cut off.
    std::string text = es3 ? "!!GLES3#version 300 es\n" : "!!GLES\n";
    // Text outside the two sections ends up in both stages, so declarations put here must be valid
    // in a vertex and in a fragment shader.
    text += shared;
    // Each section body must end with a line break, or its #endif would not start a line of its
    // own.
    text += "#ifdef VERTEX\n" + vertex + "#endif\n";
    text += "#ifdef FRAGMENT\n" + fragment + "#endif\n";
    return text;
}

// Draws every pixel in _Color. The fragment statement has to keep the form "= _Color;" because
// PatchToFogColor searches for that text.
std::string ColorProgram(bool es3)
{
    const std::string in = es3 ? "in" : "attribute";
    const std::string vertex = in + " highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
    // GLSL ES 3.00 has no gl_FragColor, so that version declares its own output.
    const std::string fragment = es3 ? "out lowp vec4 fragColor;\nvoid main() { fragColor = _Color; }\n"
                                     : "void main() { gl_FragColor = _Color; }\n";
    return ProgramText(es3, "uniform lowp vec4 _Color;\n", vertex, fragment);
}

// Writes the value buffer of `params` with one vector per value parameter and no textures.
std::vector<uint8_t> VectorValues(const GpuProgramParameters& params, const char* name, const float value[4])
{
    // Sorting changes the object in place, hence the cast. Values written in the unsorted order
    // would land on the wrong parameters.
    const_cast<GpuProgramParameters&>(params).MakeReady(); // the order ApplyParameters reads in
    // Zero-filled, so parameters other than `name` read as zeros; the extra 16 bytes are slack at
    // the end.
    std::vector<uint8_t> buffer(size_t(params.GetValuesSize()) + 16, 0);
    uint8_t* write = buffer.data();
    const int32_t id = GetShaderPropertyID(name);
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        // One row means a vector, which takes 16 bytes however many components it has.
        if (param.rowCount == 1)
        {
            if (param.name == id)
                std::memcpy(write, value, 16);
            // Moves on whether or not the name matched, since each parameter has its fixed place
            // in the buffer.
            write += 16;
        }
        else
        {
            // A matrix is a 4-byte element count followed by 64 bytes of floats, 68 in total. Only
            // the count is written; the floats stay zero.
            const int32_t count = 16;
            std::memcpy(write, &count, 4);
            write += 4 + 64;
        }
    }
    return buffer;
}

// Owns the program and everything the device created along with it. The params and channels
// pointers in `output` are to be used only while the holder lives.
struct ProgramHolder
{
    ProgramHolder() { output.Init(); }
    ~ProgramHolder()
    {
        // The program may still be null when creation gave nothing; deleting null does nothing.
        delete program;
        output.Destroy();
    }
    GpuProgramCreateOutput output;
    GpuProgram* program = nullptr;
};
} // namespace

class GLSLProgramTest : public ProgramDeviceTest
{
  protected:
    // Sets a program with its values and draws one quad. A GLSL program carries both stages in one
    // object, so it goes into the vertex slot and the other slots stay null.
    void Draw(GpuProgram* program, const GpuProgramParameters* params, const std::vector<uint8_t>& values)
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* paramList[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        programs[kShaderVertex] = program;
        paramList[kShaderVertex] = params;
        // The device gets a bare pointer, so the vector has to live through the draw. For an empty
        // vector the pointer may be null, which goes with a parameter set that has no values.
        buffers[kShaderVertex] = values.data();
        static_cast<GfxThreadableDevice&>(*m_Device).SetShadersThreadable(programs, paramList, buffers);
        DrawQuad(kWhite);
    }
};

TEST_F(GLSLProgramTest, ProgramFromTextDrawsWithItsUniforms)
{
    ProgramHolder holder;
    holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
    ASSERT_NE(holder.program, nullptr);
    EXPECT_TRUE(holder.program->IsSupported());
    EXPECT_EQ(holder.program->GetImplType(), kGpuProgramImplGLSLES);
    ASSERT_NE(holder.output.params, nullptr);
    ASSERT_NE(holder.output.channels, nullptr);
    EXPECT_TRUE(holder.output.perFogModeParams);
    // The vertex input is wired to the mesh's position channel; the matrix is a per-draw built-in.
    EXPECT_EQ(holder.output.channels->GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    // A location of 0 is valid in GL and -1 means absent, hence the comparison with zero.
    EXPECT_GE(holder.output.params->GetBuiltinParams().mat[kShaderInstanceMatMVP].location, 0);
    // _Color alone: the matrix went to the built-in table and does not appear in the value list.
    ASSERT_EQ(holder.output.params->GetValueParams().size(), 1u);

    ClearTo(0, 0, 0, 1);
    const float green[4] = {0, 1, 0, 1};
    Draw(holder.program, holder.output.params, VectorValues(*holder.output.params, "_Color", green));
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
    const float blue[4] = {0, 0, 1, 1};
    // The same program again with another colour, so a value that did change must get past the
    // uniform cache.
    Draw(holder.program, holder.output.params, VectorValues(*holder.output.params, "_Color", blue));
    EXPECT_EQ(Pixel(3, 28), RGBA(0, 0, 255, 255));
}

// Covers the three stages at which a program can fail: compiling the vertex text, compiling the
// fragment text, and linking. In the last case both texts compile, because a declared function
// without a body is noticed no earlier than at link time.
TEST_F(GLSLProgramTest, BrokenProgramsAreReportedAndDrawNothing)
{
    const struct
    {
        const char* label;
        std::string vertex;
        std::string fragment;
    } cases[] = {
        {"vertex syntax", "void main() { gl_Position = vec4(1.0) +; }\n", "void main() { }\n"},
        {"fragment type",
         IsES3() ? "in vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                 : "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n",
         "void main() { int x = vec2(1.0); }\n"},
        {"link",
         IsES3() ? "in vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                 : "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n",
         "void undefinedFunction();\nvoid main() { undefinedFunction(); }\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Empties the log, so that the lines examined below belong to this case alone.
        m_Log.Take();
        ProgramHolder holder;
        holder.program =
            m_Device->CreateGpuProgram(ProgramText(IsES3(), "", c.vertex, c.fragment).c_str(), holder.output);
        // Failure is not reported by a null pointer: callers get a program object and must ask
        // IsSupported.
        ASSERT_NE(holder.program, nullptr);
        EXPECT_FALSE(holder.program->IsSupported());
        bool sawGLSLError = false, sawWarning = false;
        for (const std::string& line : m_Log.Take())
        {
            sawGLSLError = sawGLSLError || line.find("-------- GLSL error: ") != std::string::npos;
            sawWarning = sawWarning || line.find("Warning: Creation of shader '") != std::string::npos;
        }
        EXPECT_TRUE(sawGLSLError);
        EXPECT_TRUE(sawWarning);
        // Drawing with it leaves the target as it was.
        ClearTo(0, 0, 1, 1);
        GpuProgramParameters empty;
        // No values are needed, as the draw has to be refused before any uniform matters.
        Draw(holder.program, &empty, {});
        EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
    }
}

// A uniform array is split into one parameter per element, named without brackets: weights[3]
// becomes weights3. The split stops at 99 elements, so the array of 120 yields weights0 to
// weights98 and one error.
TEST_F(GLSLProgramTest, UniformArraysBecomeNumberedParameters)
{
    const bool es3 = IsES3();
    const std::string in = es3 ? "in" : "attribute";
    for (int size : {1, 4, 120})
    {
        SCOPED_TRACE(size);
        m_Log.Take();
        // Uses the last element as well as the first, since a GLSL linker may cut an array down to
        // the highest index in use and report a smaller size.
        const std::string vertex = in + " highp vec4 _glesVertex;\nuniform highp vec4 weights[" +
                                   std::to_string(size) +
                                   "];\nvoid main() { gl_Position = _glesVertex * weights[" +
                                   std::to_string(size - 1) + "] + weights[0]; }\n";
        const std::string fragment = es3 ? "out lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n"
                                         : "void main() { gl_FragColor = vec4(1.0); }\n";
        ProgramHolder holder;
        holder.program =
            m_Device->CreateGpuProgram(ProgramText(es3, "", vertex, fragment).c_str(), holder.output);
        ASSERT_NE(holder.output.params, nullptr);
        GpuProgramParameters& params = *holder.output.params;
        // The look-up by name below works on the sorted state.
        params.MakeReady();
        const int expected = size > 99 ? 99 : size;
        EXPECT_EQ(int(params.GetValueParams().size()), expected);
        // For size 1 both entries are index 0, so the same element is checked twice.
        for (int i : {0, expected - 1})
        {
            const auto* param =
                params.FindValueParam(GetShaderPropertyID(("weights" + std::to_string(i)).c_str()));
            ASSERT_NE(param, nullptr) << i;
            // The parameter's index is the GL location of that very element. It is compared with
            // what GL reports, because locations within an array are asked for by name and not
            // computed.
            EXPECT_EQ(param->index,
                      glGetUniformLocation(static_cast<GlslGpuProgramGLES*>(holder.program)->GetGLProgram(0),
                                           ("weights[" + std::to_string(i) + "]").c_str()));
        }
        int errors = 0;
        for (const std::string& line : m_Log.Take())
            errors += line.find("GLSL: array sizes larger than 99 not supported") != std::string::npos;
        // One report for the array, not one for each of the 21 elements left out.
        EXPECT_EQ(errors, size > 99 ? 1 : 0);
    }
}

// Going over the sampler limit marks the program unsupported but still fills the parameter list,
// including the texture that has no unit.
TEST_F(GLSLProgramTest, TooManySamplersMakeAnUnsupportedProgram)
{
    const bool es3 = IsES3();
    // Lowered before the program is made, since the limit is compared during creation.
    GetGraphicsCaps().maxTexUnits = 1;
    const std::string vertex = std::string(es3 ? "in" : "attribute") +
                               " highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n";
    const std::string sample = es3 ? "texture" : "texture2D";
    // Both samplers contribute to the colour; an unused one could be dropped by the GLSL compiler
    // and the limit would then not be exceeded.
    const std::string fragment =
        std::string("uniform sampler2D _A;\nuniform sampler2D _B;\n") +
        (es3 ? "out lowp vec4 c;\nvoid main() { c = " : "void main() { gl_FragColor = ") + sample +
        "(_A, vec2(0.5)) + " + sample + "(_B, vec2(0.5)); }\n";
    ProgramHolder holder;
    holder.program =
        m_Device->CreateGpuProgram(ProgramText(es3, "", vertex, fragment).c_str(), holder.output);
    ASSERT_NE(holder.program, nullptr);
    EXPECT_FALSE(holder.program->IsSupported());
    ASSERT_NE(holder.output.params, nullptr);
    ASSERT_EQ(holder.output.params->GetTextureParams().size(), 2u);
    // Units are numbered from 0, so index 1 is the first one beyond a limit of one unit.
    EXPECT_EQ(holder.output.params->GetTextureParams()[1].index, 1);
}

namespace
{
// Stands in for the shader system's fog patcher: the fragment output becomes the fog colour.
bool PatchToFogColor(std::string& vertex, std::string& fragment, int, bool)
{
    // The search for _Color starts at main so that it skips the uniform's declaration, which also
    // ends in "_Color;" and stands earlier in the text.
    const size_t main = fragment.find("void main");
    const size_t at = main == std::string::npos ? main : fragment.find("_Color;", main);
    // Returns before either text is touched, so a refused patch leaves both as they were.
    if (at == std::string::npos)
        return false;
    // This must come before the insertion: `at` lies behind `main`, and inserting first would
    // shift it. The 7 is the length of "_Color;". Multiplying the fog parameters by zero names
    // that uniform without changing the colour.
    fragment.replace(at, 7, "_vantu_FogColor + _vantu_FogParams * 0.0;");
    fragment.insert(main, "uniform lowp vec4 _vantu_FogColor;\nuniform highp vec4 _vantu_FogParams;\n");
    (void)vertex;
    return true;
}
} // namespace

// Variants are made at the first request and the outcome is remembered, whether good or bad.
TEST_F(GLSLProgramTest, FogVariantsAreBuiltOnDemandAndFailuresStay)
{
    ProgramHolder holder;
    holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
    ASSERT_NE(holder.program, nullptr);
    GlslGpuProgramGLES& glsl = *static_cast<GlslGpuProgramGLES*>(holder.program);
    GpuProgramParameters fogParams;
    ChannelAssigns channels;

    // Without a patcher the variant fails once and for all; the draw goes on without fog.
    EXPECT_EQ(glsl.GetFogVariant(kFogExp, fogParams, channels), 0);
    // The mark is kept per fog mode: Exp stays failed below even with a patcher installed, while
    // Linear, not asked for until then, succeeds.
    EXPECT_TRUE(glsl.IsFogVariantFailed(kFogExp));

    GpuProgramServices services;
    services.patchFog = PatchToFogColor;
    SetGpuProgramServices(services);
    EXPECT_EQ(glsl.GetFogVariant(kFogExp, fogParams, channels), 0);
    EXPECT_EQ(glsl.GetFogVariant(kFogLinear, fogParams, channels), kFogLinear);
    // The services are process-wide, so they are reset as soon as the variant exists; drawing with
    // it does not need the patcher.
    SetGpuProgramServices(GpuProgramServices());
    // The fog uniforms are the program's own business, never parameters.
    for (const auto& param : fogParams.GetValueParams())
    {
        EXPECT_NE(param.name, GetShaderPropertyID("_vantu_FogColor"));
        EXPECT_NE(param.name, GetShaderPropertyID("_vantu_FogParams"));
    }

    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    // Fog is green and _Color will be red, so the pixel tells which program ran. Start and end
    // have no effect on the colour, as the patched text multiplies the fog parameters by zero.
    fog.color[1] = 1.0f, fog.color[3] = 1.0f;
    fog.start = 0.0f, fog.end = 10.0f;
    m_Device->SetFog(fog);
    ClearTo(0, 0, 0, 1);
    const float red[4] = {1, 0, 0, 1};
    // The variant has parameters of its own, and the value buffer must be laid out from that same
    // set.
    Draw(holder.program, &fogParams, VectorValues(fogParams, "_Color", red));
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
    m_Device->DisableFog();
    // With fog off the base program is drawn again, with its own parameters, and _Color shows.
    Draw(holder.program, holder.output.params, VectorValues(*holder.output.params, "_Color", red));
    EXPECT_EQ(Pixel(16, 16), RGBA(255, 0, 0, 255));
}

namespace
{
// A variant with its fog-mode parameter sets; to the device a variant is an opaque handle that
// only the installed services look into.
struct TestSubProgram
{
    GpuProgram* program = nullptr;
    // One set per fog mode, indexed by the mode itself, so valid modes are 0 to 3.
    GpuProgramParameters fogParams[4];
    ChannelAssigns channels;
};

bool TestSubProgramParts(ShaderLabSubProgram* subProgram, int fogMode, GpuProgram*& program,
                         GpuProgramParameters*& params, ChannelAssigns*& channels)
{
    // Undoes the cast made by the test. The handle must really point to a TestSubProgram.
    TestSubProgram& sub = *reinterpret_cast<TestSubProgram*>(subProgram);
    program = sub.program;
    // Nothing is checked here: a mode outside 0 to 3 must be turned away by the caller, as the
    // test expects of the device for mode 7.
    params = &sub.fogParams[fogMode];
    channels = &sub.channels;
    return true;
}
} // namespace

TEST_F(GLSLProgramTest, ShaderParametersOfAFogModeBuildTheVariant)
{
    ProgramHolder holder;
    holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
    ASSERT_NE(holder.program, nullptr);
    TestSubProgram variant;
    // Borrowed: the holder stays the owner and deletes the program.
    variant.program = holder.program;
    ShaderLabSubProgram* sub = reinterpret_cast<ShaderLabSubProgram*>(&variant);
    EXPECT_EQ(m_Device->CreateShaderParameters(sub, kFogLinear), 0) << "no way to reach the variant's parts";

    GpuProgramServices services;
    services.patchFog = PatchToFogColor;
    services.subProgramParts = TestSubProgramParts;
    SetGpuProgramServices(services);
    // A null handle, mode 0 and a mode beyond the last one each give 0, the same answer as a
    // variant that could not be built.
    EXPECT_EQ(m_Device->CreateShaderParameters(nullptr, kFogLinear), 0);
    EXPECT_EQ(m_Device->CreateShaderParameters(sub, 0), 0);
    EXPECT_EQ(m_Device->CreateShaderParameters(sub, 7), 0);
    // Success is reported as the fog mode that was asked for.
    EXPECT_EQ(m_Device->CreateShaderParameters(sub, kFogLinear), kFogLinear);
    EXPECT_EQ(m_Device->CreateShaderParameters(sub, kFogLinear), kFogLinear) << "built once, then reused";
    // Removed before the draw, which shows that a built variant needs no services any more.
    SetGpuProgramServices(GpuProgramServices());

    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    // Blue this time, against the red _Color, to tell the variant from the base program.
    fog.color[2] = 1.0f, fog.color[3] = 1.0f;
    fog.start = 0.0f, fog.end = 10.0f;
    m_Device->SetFog(fog);
    ClearTo(0, 0, 0, 1);
    const float red[4] = {1, 0, 0, 1};
    Draw(holder.program, &variant.fogParams[kFogLinear],
         VectorValues(variant.fogParams[kFogLinear], "_Color", red));
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
    m_Device->DisableFog();
}

// The cache keeps a copy of each value it sent and compares new ones with it. It does not read GL
// back, so code that sets a uniform directly makes the copy stale.
TEST_F(GLSLProgramTest, UniformCacheSkipsValuesItAlreadySent)
{
    ProgramHolder holder;
    holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
    ASSERT_NE(holder.program, nullptr);
    // Index 0 is the program without fog.
    const GLuint program = static_cast<GlslGpuProgramGLES*>(holder.program)->GetGLProgram(0);
    const GLint location = glGetUniformLocation(program, "_Color");
    GpuProgramParameters params;
    // Describes the uniform by hand with its real GL location; the cache is set up from this list.
    params.AddVectorParam(location, kShaderParamFloat, 4, "_Color", -1, nullptr);
    GLSLUniformCache cache;
    cache.Init(&params, -1, -1);
    // glUniform calls act on the program in use, so this has to come before the first Set4.
    UseGLProgram(program);
    // Reads the first component back from GL itself, which is the one the values below differ in.
    auto current = [&]
    {
        float value[4] = {};
        glGetUniformfv(program, location, value);
        return value[0];
    };
    const float a[4] = {0.25f, 0, 0, 1};
    cache.Set4(false, location, a);
    EXPECT_FLOAT_EQ(current(), 0.25f);
    // GL changed behind the cache's back: the same value again is not sent.
    glUniform4f(location, 0.75f, 0, 0, 1);
    cache.Set4(false, location, a);
    // 0.75 is still there, so the second Set4 of 0.25 was skipped. Had it been sent, 0.25 would be
    // back.
    EXPECT_FLOAT_EQ(current(), 0.75f);
    // All-ones bytes are what the cache starts with, so they are not sent on first use.
    GLSLUniformCache fresh;
    fresh.Init(&params, -1, -1);
    float ones[4];
    // As floats these bytes are NaN, which no ordinary uniform value is, so a real first value is
    // bound to differ from the starting content.
    std::memset(ones, 0xFF, sizeof(ones));
    glUniform4f(location, 0.5f, 0, 0, 1);
    // NaN is unequal to itself, so skipping it takes a comparison of bits and not of floats. If it
    // were sent, the 0.5 set just above would be lost.
    fresh.Set4(false, location, ones);
    EXPECT_FLOAT_EQ(current(), 0.5f);
    cache.Free();
    fresh.Free();
}

// There are three outcomes: a program, nothing with an error, or nothing without one. Texts of a
// known but unsuitable kind, such as "vs_2_0" or the GLES tag of the other version, are passed
// over silently; empty and unknown texts are errors.
TEST_F(GLSLProgramTest, ProgramKindsFollowTheDeviceRenderer)
{
    const bool es3 = IsES3();
    const struct
    {
        const char* text;
        bool makesProgram;
        const char* error; // expected error entry, or null
    } cases[] = {
        {"!!GLES3#version 300 es\nvoid main() {}\n", es3, nullptr},
        {"!!GLES\nvoid main() {}\n", !es3, nullptr},
        {"!!GLESx", !es3, nullptr},
        {"!!ARBvp1.0 MOV", false, nullptr},
        {"vs_2_0 mov", false, nullptr},
        {"!!ATIfs1.0", false, nullptr},
        {"!!error", false, nullptr},
        {"", false, "Empty program string"},
        {"short", false, "Unrecognized program string: short ..."},
        {"a much longer unknown text", false, "Unrecognized program string: a much lon ..."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ProgramHolder holder;
        // The text "!!GLESx" yields an object on a 2.0 device although its body is no shader: the
        // kind is chosen by the prefix, and compile errors surface through IsSupported.
        holder.program = CreateGpuProgramFromText(c.text, holder.output);
        EXPECT_EQ(holder.program != nullptr, c.makesProgram);
        if (c.error)
        {
            // The error list exists just when there is something to report, so it is checked for
            // null before use. An unknown text is quoted up to ten characters: "a much longer
            // unknown text" becomes "a much lon".
            ASSERT_NE(holder.output.errors, nullptr);
            ASSERT_EQ(holder.output.errors->size(), 1u);
            EXPECT_EQ(holder.output.errors->front(), c.error);
        }
        else
            EXPECT_EQ(holder.output.errors, nullptr);
    }
    EXPECT_EQ(IsGpuProgramTextSupported("!!GLES3"), es3);
    EXPECT_EQ(IsGpuProgramTextSupported("!!GLES\n"), !es3);
    // Shares the first five characters with the GLES tag but is no GLES text, so it is refused on
    // both device versions.
    EXPECT_FALSE(IsGpuProgramTextSupported("!!GLSL"));
    EXPECT_FALSE(IsGpuProgramTextSupported("ps_3_0"));
    // An unknown prefix counts as supported here, although creating a program from such a text
    // gives an error. A true answer therefore does not promise a program.
    EXPECT_TRUE(IsGpuProgramTextSupported("something else"));
}

TEST(GLSLProgramText, SectionsKeepSharedTextAndNesting)
{
    // The nested #if brings its own #endif. Matching has to count the nesting, or the vertex
    // section would end after "nested;".
    const std::string text = "shared;\n#ifdef VERTEX\nv1;\n#if A\nnested;\n#endif\nv2;\n#endif\nmid;\n"
                             "#ifdef FRAGMENT\nf;\n#endif\ntail;\n";
    std::string remainder, shared;
    const std::string vertex = ExtractShaderSection(text, "VERTEX", remainder);
    // The body begins right behind the word VERTEX, so the line break of the #ifdef line belongs
    // to it.
    EXPECT_EQ(vertex, "\nv1;\n#if A\nnested;\n#endif\nv2;\n");
    // The second cut works on what the first one left over, so the text remaining at the end is
    // the part shared by both stages.
    const std::string fragment = ExtractShaderSection(remainder, "FRAGMENT", shared);
    EXPECT_EQ(fragment, "\nf;\n");
    // The two sections vanish with their #ifdef and #endif lines, and the shared pieces join in
    // their original order.
    EXPECT_EQ(shared, "shared;\nmid;\ntail;\n");

    // No FRAGMENT section, or no matching #endif: an empty body and the text unchanged.
    std::string unchanged;
    // An opened section that is not closed is treated like a missing one, and nothing is taken out
    // of the text.
    EXPECT_EQ(ExtractShaderSection("a\n#ifdef VERTEX\nb\n", "VERTEX", unchanged), "");
    EXPECT_EQ(unchanged, "a\n#ifdef VERTEX\nb\n");
    EXPECT_EQ(ExtractShaderSection("a;\n", "FRAGMENT", unchanged), "");
    EXPECT_EQ(unchanged, "a;\n");
}

// The #version line must stay first and #extension lines must precede ordinary code, so the
// precision statement goes after them but before the first declaration. The flag chooses highp
// over mediump.
TEST(GLSLProgramText, PrecisionGoesAfterLeadingDirectives)
{
    EXPECT_EQ(InsertFragmentPrecision("#version 300 es\n#extension GL_X : enable\nvoid main(){}", true),
              "#version 300 es\n#extension GL_X : enable\nprecision highp float;\nvoid main(){}");
    // Leading blanks are passed over as well: the statement lands in front of "uniform" and keeps
    // the indentation that was there.
    EXPECT_EQ(InsertFragmentPrecision("\n  uniform vec4 a;", false),
              "\n  precision mediump float;\nuniform vec4 a;");
}

TEST(GpuProgramParameters, LookupsFindParametersAddedInAnyOrder)
{
    // Registers the built-in names. The matrix added near the end is recognised as a per-draw
    // built-in through them.
    InitializeBuiltinShaderParamNames();
    GpuProgramParameters params;
    // Deliberately not in alphabetical order. Each parameter gets the index 10 plus its place
    // here, so the look-ups can tell whether sorting kept name and index together.
    const char* names[] = {"_Zeta", "_Alpha", "_Mid", "_Beta"};
    for (int i = 0; i < 4; ++i)
        params.AddVectorParam(10 + i, kShaderParamFloat, 4, names[i], -1, nullptr);
    params.AddConstantBuffer("BlockA", 64, 0);
    params.AddConstantBuffer("BlockB", 64, 1);
    // The same name in two constant buffers makes two separate parameters, told apart by the
    // buffer index.
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Shared", 0, nullptr);
    params.AddVectorParam(16, kShaderParamFloat, 4, "_Shared", 1, nullptr);
    params.AddMatrixParam(20, 4, 4, "_Matrix", -1, nullptr);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
    // Adding a parameter marks the set as changed, and MakeReady sorts it.
    params.MakeReady();
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusSorted);
    for (int i = 0; i < 4; ++i)
    {
        const auto* param = params.FindValueParam(GetShaderPropertyID(names[i]));
        ASSERT_NE(param, nullptr) << names[i];
        EXPECT_EQ(param->index, 10 + i);
    }
    int shared = 0;
    for (const auto& entry : params.GetNameMap())
        shared += entry.name == GetShaderPropertyID("_Shared");
    // Both entries survive in the name map; a map that kept one per name would lose the copy in
    // the other buffer.
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(params.FindValueParam(GetShaderPropertyID("_Missing")), nullptr);
    // Six vectors, the four names and _Shared twice, at 16 bytes each, plus one matrix of 68, make
    // 164 bytes.
    EXPECT_EQ(params.GetValuesSize(), 6 * 16 + 68);
    // Built-in per-draw matrices go to the built-in table, not the value list.
    params.AddMatrixParam(3, 4, 4, "glstate_matrix_mvp", -1, nullptr);
    EXPECT_EQ(params.GetBuiltinParams().mat[kShaderInstanceMatMVP].location, 3);
    // Unchanged, because a built-in matrix takes no room in the value buffer.
    EXPECT_EQ(params.GetValuesSize(), 6 * 16 + 68);
    CleanupBuiltinShaderParamNames();
}

TEST(GpuProgramParameters, ThePropertyNameSetCountsEachNewNameOnce)
{
    InitializeBuiltinShaderParamNames();
    // Built-in IDs start at this bound, which separates them from the material's own names below.
    ASSERT_GE(uint32_t(GetShaderPropertyID("glstate_lightmodel_ambient")), 0x40000000u);
    GpuProgramParameters params;
    PropertyNameSet names;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Color", -1, &names);
    // Repeats the name at another location. The parameter is added, but the name set and its byte
    // count do not grow.
    params.AddVectorParam(1, kShaderParamFloat, 4, "_Color", -1, &names);
    params.AddMatrixParam(2, 4, 4, "_Warp", -1, &names);
    params.AddVectorParam(6, kShaderParamFloat, 4, "glstate_lightmodel_ambient", -1, &names);
    params.AddMatrixParam(7, 4, 4, "glstate_matrix_mvp", -1, &names);
    params.AddTextureParam(0, -1, "_MainTex", kTexDim2D, &names);
    EXPECT_EQ(names.names, (std::set<int32_t>{GetShaderPropertyID("_Color"), GetShaderPropertyID("_Warp"),
                                              GetShaderPropertyID("_MainTex")}));
    // Three new names give 48 bytes. The second _Color and the two built-ins add nothing.
    EXPECT_EQ(names.byteCount, 3 * 16);
    CleanupBuiltinShaderParamNames();
}

namespace
{
// Answers every name with 1, 2, 3 and so on. Sixteen values are filled in even for a vector, so a
// test can see whether surplus components get copied.
bool SheetValue(const ShaderPropertySheet*, int32_t, int rows, ShaderSheetValue& out)
{
    for (int i = 0; i < 16; ++i)
        out.values[i] = float(i + 1);
    out.count = rows == 1 ? 4 : 16;
    return true;
}
} // namespace

TEST(GpuProgramParameters, ValueBufferHoldsFloatsAsVectorsAndMatricesWithCounts)
{
    GpuProgramServices services;
    services.getSheetValue = SheetValue;
    SetGpuProgramServices(services);
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 1, "_A", -1, nullptr);
    params.AddMatrixParam(1, 4, 4, "_B", -1, nullptr);
    params.AddTextureParam(0, -1, "_Tex", kTexDim2D, nullptr);
    // Filled with a pattern, so that the zeros expected further down must have been written and
    // were not there beforehand.
    std::vector<uint8_t> buffer(size_t(params.GetValuesSize()), 0xAB);
    bool missing = false;
    uint8_t* end = params.PrepareValues(nullptr, buffer.data(), nullptr, nullptr, &missing);
    SetGpuProgramServices(GpuProgramServices());
    // 16 for the vector, 68 for the matrix with its count and 80 for the texture, 164 in all. The
    // texture takes its room even though nothing supplies it.
    EXPECT_EQ(end - buffer.data(), 16 + 68 + 80);
    float vector[4];
    std::memcpy(vector, buffer.data(), 16);
    EXPECT_FLOAT_EQ(vector[0], 1.0f);
    // The sheet offered 2 here, but _A has one component, so the rest of its vector is cleared.
    EXPECT_EQ(vector[1], 0.0f);
    EXPECT_EQ(vector[2], 0.0f);
    EXPECT_EQ(vector[3], 0.0f);
    int32_t count = 0;
    // Offset 16 lies right behind _A, so this reads the element count at the head of the matrix.
    std::memcpy(&count, buffer.data() + 16, 4);
    EXPECT_EQ(count, 16);
    EXPECT_TRUE(missing); // no sheet answers for textures
}

namespace
{
// A sheet where names say where a value lives: "_Own*" in the material's sheet, "_Global*" in
// the global sheet, "_Builtin*" among the built-ins; anything else is found nowhere.
const float kSharedValue[16] = {7};

// Maps a name to the place it is said to come from. The value, texture and buffer callbacks share
// it, so a name means the same to each of them.
int SourceOf(int32_t name)
{
    for (const char* own : {"_OwnF", "_OwnTex", "_OwnBuf"})
        if (name == GetShaderPropertyID(own))
            return kSheetSourceOwn;
    for (const char* global : {"_GlobalV", "_GlobalTex", "_GlobalBuf"})
        if (name == GetShaderPropertyID(global))
            return kSheetSourceGlobal;
    // _OwnTexSharedST is listed as built-in merely as a marker: SourcedTexture turns it into a
    // texture of the material's own whose scale and offset are shared.
    if (name == GetShaderPropertyID("_BuiltinM") || name == GetShaderPropertyID("_OwnTexSharedST"))
        return kSheetSourceBuiltin;
    return kSheetSourceNotFound;
}

bool SourcedValue(const ShaderPropertySheet*, int32_t name, int rows, ShaderSheetValue& out)
{
    out.source.code = SourceOf(name);
    // The address is what matters: the test compares the recorded source pointer with kSharedValue
    // and does not look at the number behind it.
    out.source.value = kSharedValue;
    out.values[0] = 3.0f;
    out.count = rows == 1 ? 4 : 16;
    // The outputs are filled in even when the name is not found, so the caller has to go by the
    // return value.
    return out.source.code != kSheetSourceNotFound;
}

bool SourcedTexture(const ShaderPropertySheet*, int32_t name, TextureDimension, TexEnvData& out,
                    ShaderSheetTextureSource& source)
{
    const int code = SourceOf(name);
    // Splits the marker in two: the texture itself is reported as the material's own, while
    // scaleOffsetShared says that its scale and offset come from elsewhere.
    source.texture.code = code == kSheetSourceBuiltin ? kSheetSourceOwn : code;
    source.property = kSharedValue;
    source.scaleOffsetShared = code == kSheetSourceBuiltin;
    out.texture = 5;
    return code != kSheetSourceNotFound;
}

bool SourcedBuffer(const ShaderPropertySheet*, int32_t name, uint32_t& out, ShaderSheetSource& source)
{
    source.code = SourceOf(name);
    source.value = kSharedValue;
    out = 9;
    return source.code != kSheetSourceNotFound;
}
} // namespace

// Values that come from the material's own sheet need no record. The record lists the others with
// their offsets, so that they can be found again in the written buffer.
TEST(GpuProgramParameters, DependencyRecordListsValuesNotFromTheMaterial)
{
    GpuProgramServices services;
    services.getSheetValue = SourcedValue;
    services.getSheetTexture = SourcedTexture;
    services.getSheetBuffer = SourcedBuffer;
    SetGpuProgramServices(services);
    GpuProgramParameters params;
    // For each kind there is one name from the material and at least one from elsewhere, so both
    // leaving out and listing are covered. The exception is the matrix, which has just the
    // built-in case.
    params.AddVectorParam(0, kShaderParamFloat, 1, "_OwnF", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 1, "_MissingF", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "_GlobalV", -1, nullptr);
    params.AddMatrixParam(3, 4, 4, "_BuiltinM", -1, nullptr);
    params.AddTextureParam(0, 2, "_OwnTex", kTexDim2D, nullptr);
    params.AddTextureParam(1, -1, "_GlobalTex", kTexDim2D, nullptr);
    params.AddTextureParam(2, -1, "_OwnTexSharedST", kTexDim2D, nullptr);
    params.AddBufferParam(0, "_OwnBuf", nullptr);
    params.AddBufferParam(1, "_GlobalBuf", nullptr);
    // Sorted by property ID: where each lands depends on the IDs, so find offsets by writing.
    std::vector<uint8_t> plain(size_t(params.GetValuesSize()) + 8, 0);
    // Starts as true, so the check below shows that PrepareValues also clears the flag.
    bool missing = true;
    const uint8_t* plainEnd = params.PrepareValues(nullptr, plain.data(), nullptr, nullptr, &missing);
    // _MissingF was found nowhere, yet the flag is false: a missing float does not count, whereas
    // a missing texture does, as the last part shows.
    EXPECT_FALSE(missing);
    // A record written from the middle of a buffer counts offsets from the buffer's start.
    GpuProgramDependencies record;
    std::vector<uint8_t> big(plain.size() + 8, 0);
    // Writing starts 8 bytes in while the base is the start of the buffer, so the first value is
    // recorded at offset 8 and not 0.
    uint8_t* recordedEnd = params.PrepareValues(nullptr, big.data() + 8, big.data(), &record, &missing);
    SetGpuProgramServices(GpuProgramServices());
    // Compares lengths first, because the memcmp below relies on both runs having written equally
    // much.
    ASSERT_EQ(recordedEnd - (big.data() + 8), plainEnd - plain.data());
    EXPECT_EQ(std::memcmp(big.data() + 8, plain.data(), size_t(plainEnd - plain.data())), 0)
        << "the record changes nothing written";

    // Recomputes the offset by walking the sorted lists. The order of property IDs is not known in
    // advance, so fixed numbers would not do.
    const auto offsetOf = [&](const char* name)
    {
        // Value parameters come first in their sorted order, then textures, then buffers.
        int offset = 8;
        const int32_t id = GetShaderPropertyID(name);
        for (const auto& p : params.GetValueParams())
        {
            if (p.name == id)
                return offset;
            offset += p.rowCount == 1 ? 16 : 68;
        }
        for (const auto& p : params.GetTextureParams())
        {
            if (p.name == id)
                return offset;
            offset += int(sizeof(TexEnvData));
        }
        for (const auto& p : params.GetBufferParams())
        {
            if (p.name == id)
                return offset;
            offset += 4;
        }
        // Real offsets start at 8, so -1 cannot be mistaken for one.
        return -1;
    };
    ASSERT_EQ(record.floats.size(), 1u);
    EXPECT_EQ(record.floats[0].name, GetShaderPropertyID("_MissingF"));
    // Recorded all the same, with a null source, so readers of the record must check the pointer
    // before using it.
    EXPECT_EQ(record.floats[0].source, nullptr) << "found nowhere";
    EXPECT_EQ(record.floats[0].offset, offsetOf("_MissingF"));
    ASSERT_EQ(record.vectors.size(), 1u);
    EXPECT_EQ(record.vectors[0].source, kSharedValue);
    EXPECT_EQ(record.vectors[0].offset, offsetOf("_GlobalV"));
    ASSERT_EQ(record.matricesAndArrays.size(), 1u);
    EXPECT_EQ(record.matricesAndArrays[0].offset, offsetOf("_BuiltinM"));
    // _OwnBuf is left out because it came from the material.
    ASSERT_EQ(record.buffers.size(), 1u);
    EXPECT_EQ(record.buffers[0].name, GetShaderPropertyID("_GlobalBuf"));
    EXPECT_EQ(record.buffers[0].offset, offsetOf("_GlobalBuf"));
    ASSERT_EQ(record.textures.size(), 2u);
    // The order of the two follows their property IDs, so each is identified by name first.
    for (const auto& texture : record.textures)
    {
        const bool global = texture.name == GetShaderPropertyID("_GlobalTex");
        // Flag 1 marks a texture that is itself from elsewhere, and flag 2 one whose scale and
        // offset alone are.
        EXPECT_EQ(texture.flags, global ? 1u : 2u);
        EXPECT_EQ(texture.offset, offsetOf(global ? "_GlobalTex" : "_OwnTexSharedST"));
        EXPECT_EQ(texture.property, kSharedValue);
        EXPECT_EQ(texture.dimension, kTexDim2D);
    }

    // A texture found nowhere sets the missing flag.
    GpuProgramParameters gone;
    gone.AddTextureParam(0, -1, "_Nowhere", kTexDim2D, nullptr);
    services.getSheetTexture = SourcedTexture;
    // The services were reset after the recorded run, so they are installed again for this last
    // call.
    SetGpuProgramServices(services);
    std::vector<uint8_t> one(sizeof(TexEnvData), 0);
    gone.PrepareValues(nullptr, one.data(), nullptr, &record, &missing);
    SetGpuProgramServices(GpuProgramServices());
    EXPECT_TRUE(missing);
}

// Building a program writes its binary to a file named after its texts, and a file that GL cannot
// use must lead back to compiling.
TEST_F(GLSLProgramTest, LinkedProgramsGoThroughTheBinaryCache)
{
    if (!GetGraphicsCaps().gles.hasBinaryShaderCache)
        GTEST_SKIP() << "the driver offers no program binaries";
    // Declared outside the block because the path is worked out from the program's texts while it
    // is alive, but used after it has been destroyed.
    std::string path;
    {
        ProgramHolder holder;
        holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
        ASSERT_NE(holder.program, nullptr);
        const GlslGpuProgramGLES& glsl = *static_cast<GlslGpuProgramGLES*>(holder.program);
        // The key is made from both stage texts, so the same program text always leads to the same
        // file.
        path = GetProgramBinaryPath(
            MakeProgramBinaryKey(glsl.GetVertexSourceText().c_str(), glsl.GetSourceText().c_str(), 0));
    }
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    fclose(file);
    // A damaged file misses once: the program is compiled again, draws, and the file is rewritten.
    file = fopen(path.c_str(), "wb");
    fputs("damaged", file);
    fclose(file);
    ProgramHolder holder;
    // The same text as before, so the look-up meets the damaged file.
    holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
    ASSERT_NE(holder.program, nullptr);
    EXPECT_TRUE(holder.program->IsSupported());
    ClearTo(0, 0, 0, 1);
    const float green[4] = {0, 1, 0, 1};
    Draw(holder.program, holder.output.params, VectorValues(*holder.output.params, "_Color", green));
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 255, 0, 255));
    file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    fseek(file, 0, SEEK_END);
    // "damaged" is seven bytes long; a longer file must have been written anew.
    EXPECT_GT(ftell(file), 7);
    fclose(file);
}

// A program that names the tangent twice gets an extra tangent input: the channel it is wired to
// must be the location the program was linked with, whether it was compiled (and its binary
// written) or loaded from that binary.
TEST_F(GLSLProgramTest, TheExtraTangentInputIsTheSameWhenCompiledAndWhenLoaded)
{
    if (!GetGraphicsCaps().gles.hasBinaryShaderCache)
        GTEST_SKIP() << "the driver offers no program binaries";
    const bool es3 = IsES3();
    const std::string in = es3 ? "in" : "attribute";
    // A text of this run only, so that the first program misses the cache.
    const std::string unique =
        "// run " + std::to_string(getpid()) + " " + std::to_string(time(nullptr)) + "\n";
    const std::string vertex =
        unique + in + " highp vec4 _glesVertex;\n" + in +
        " highp vec4 _glesTANGENT;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * (_glesVertex + 0.001 * _glesTANGENT); }\n";
    const std::string fragment = es3 ? "out lowp vec4 fragColor;\nvoid main() { fragColor = _Color; }\n"
                                     : "void main() { gl_FragColor = _Color; }\n";
    const std::string text = ProgramText(es3, "uniform lowp vec4 _Color;\n", vertex, fragment);
    // -1 marks an input that was not found. The comparison in the loop would then expect location
    // -3, which GL does not return, so a missing tangent fails the test.
    int inputs[2] = {-1, -1}, locations[2] = {-1, -1};
    // The first pass compiles and writes the binary, the second finds it. The text is the same in
    // both, so the wiring must be as well.
    for (int run = 0; run < 2; ++run)
    {
        ProgramHolder holder;
        holder.program = m_Device->CreateGpuProgram(text.c_str(), holder.output);
        ASSERT_NE(holder.program, nullptr);
        ASSERT_NE(holder.output.channels, nullptr);
        // Searches the inputs 7 to 11 for the one fed from the mesh's tangent channel.
        for (int input = 7; input <= 11; ++input)
            if (holder.output.channels->GetSourceForTarget(VertexComponent(input)) == kShaderChannelTangent)
                inputs[run] = input;
        locations[run] = glGetAttribLocation(
            static_cast<GlslGpuProgramGLES*>(holder.program)->GetGLProgram(0), "_glesTANGENT");
        // Input numbers run two ahead of GL locations in this range: input 7 sits at location 5.
        EXPECT_EQ(locations[run], inputs[run] - 2) << (run == 0 ? "compiled" : "loaded from its binary");
    }
    EXPECT_EQ(inputs[0], inputs[1]);
}

// A vertex text with more inputs than the platform has is reported once, whether or not the
// binary cache tried the binding first.
TEST_F(GLSLProgramTest, TooManyVertexAttributesAreReportedOnce)
{
    if (!GetGraphicsCaps().gles.hasBinaryShaderCache)
        GTEST_SKIP() << "the driver offers no program binaries";
    // With no attributes allowed, the single position input is already one too many. It has to be
    // set before the program is created.
    GetGraphicsCaps().gles.maxAttributes = 0; // the fixture resets the capabilities
    m_Log.Take();
    ProgramHolder holder;
    holder.program = m_Device->CreateGpuProgram(ColorProgram(IsES3()).c_str(), holder.output);
    int reports = 0;
    // Compares whole messages, so other log lines about the same failure do not add to the count.
    for (const std::string& message : m_Log.Messages())
        reports += message == "Shader uses too many vertex attributes for this platform";
    EXPECT_EQ(reports, 1);
    m_Log.Take();
}
