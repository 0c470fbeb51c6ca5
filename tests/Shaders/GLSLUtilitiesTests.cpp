// Fog patching of GLSL text, checked as text and by compiling and linking every patched pair on
// Mesa; GUID text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GfxDevice/GLESTestContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/GLSLUtilities.h"

namespace
{
const char kVertex100[] = "attribute vec4 _glesVertex;\n"
                          "varying lowp vec4 v_color;\n"
                          "void main() {\n"
                          "  gl_Position = _glesVertex;\n"
                          "  v_color = vec4(1.0);\n"
                          "}\n";
// A helper whose name holds "main" and a comment naming main come before the entry point.
const char kFragment100[] = "precision mediump float;\n"
                            "varying lowp vec4 v_color;\n"
                            "// main() writes gl_FragColor { once\n"
                            "vec4 maintain(vec4 c) { return c; }\n"
                            "void main(void);\n"
                            "void main(void)\n"
                            "{\n"
                            "  gl_FragColor = maintain(v_color);\n"
                            "}\n";
const char kVertex300[] = "#version 300 es\n"
                          "in vec4 _glesVertex;\n"
                          "out lowp vec4 v_color;\n"
                          "void main() {\n"
                          "  gl_Position = _glesVertex;\n"
                          "  v_color = vec4(1.0);\n"
                          "}\n";
const char kFragment300[] = "#version 300 es\n"
                            "precision mediump float;\n"
                            "in lowp vec4 v_color;\n"
                            "out lowp vec4 _glesFragColor;\n"
                            "void main() {\n"
                            "  _glesFragColor = v_color;\n"
                            "}\n";

TEST(GLSLFogTests, VersionsAndInsertionPoints)
{
    EXPECT_EQ(GetGLSLVersion("  #  version 300 es\n"), 300);
    EXPECT_EQ(GetGLSLVersion("#extension GL_OES_standard_derivatives : enable\n#version 100\n"), 0);
    EXPECT_EQ(GetGLSLVersion("void main(){}"), 0);
    EXPECT_EQ(GetGLSLVersion(""), 0);
    const std::string source = "#version 100\n#define A 1\n\n  uniform vec4 u;";
    EXPECT_EQ(FindGLSLInsertionPoint(source), source.find("uniform"));
    EXPECT_EQ(FindGLSLInsertionPoint("#version 100"), 12u);
    EXPECT_EQ(FindGLSLMainBody(kFragment100), std::string(kFragment100).find("{\n  gl_FragColor"));
    EXPECT_EQ(FindGLSLMainBody("void mainly() {}"), std::string::npos);
    EXPECT_EQ(FindGLSLMainBody("/* void main() { */"), std::string::npos);
}

TEST(GLSLFogTests, FormFollowsTheVaryingsLeft)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    const int saved = caps.gles.maxVaryings;
    caps.gles.maxVaryings = 8;
    std::string four, seven;
    for (int i = 0; i < 7; ++i)
        (i < 4 ? four : seven) += "varying vec4 v" + std::to_string(i) + ";\n";
    EXPECT_TRUE(CanAddFogVaryings(four));
    EXPECT_FALSE(CanAddFogVaryings(four + seven));
    caps.gles.maxVaryings = saved;
}

TEST(GLSLFogTests, PatchedTextAndFailures)
{
    std::string vertex = kVertex100, fragment = kFragment100;
    ASSERT_TRUE(PatchGLSLFog(vertex, fragment, 1, false));
    EXPECT_EQ(vertex.find("uniform highp vec4 _vantu_FogParams;\nvarying lowp float _vantu_FogVar;\n"), 0u);
    EXPECT_NE(vertex.find("gl_Position = _glesVertex;\n  _vantu_FogVar = clamp (_vantu_FogParams.z"),
              std::string::npos);
    // The helper and the comment are left alone; the entry point's body gets the local.
    EXPECT_NE(fragment.find("vec4 maintain(vec4 c) { return c; }"), std::string::npos);
    EXPECT_NE(fragment.find("// main() writes gl_FragColor { once\n"), std::string::npos);
    EXPECT_NE(fragment.find("{\nlowp vec4 _patchFragColor;\n\n  _patchFragColor = maintain(v_color);"),
              std::string::npos);
    EXPECT_NE(fragment.find("gl_FragColor = _patchFragColor;\n\n}"), std::string::npos);

    std::string fragment300 = kFragment300, vertex300 = kVertex300;
    ASSERT_TRUE(PatchGLSLFog(vertex300, fragment300, 2, false));
    EXPECT_NE(fragment300.find("in lowp float _vantu_FogVar;"), std::string::npos);

    // gl_FragData[0] wins over a gl_FragColor in a comment.
    std::string v = kVertex100,
                f = "void main() {\n  // not gl_FragColor\n  gl_FragData[0] = vec4(1.0);\n}\n";
    ASSERT_TRUE(PatchGLSLFog(v, f, 3, true));
    EXPECT_NE(f.find("gl_FragData[0] = _patchFragColor * _vantu_FogVar + _vantu_FogColorPreMul;"),
              std::string::npos);
    EXPECT_NE(f.find("// not gl_FragColor"), std::string::npos);

    struct Failure
    {
        const char* vertex;
        const char* fragment;
    };
    const Failure failures[] = {
        {"void main() { gl_Position = vec4(0.0);", kFragment100},                 // nothing after the ";"
        {"void main() {}", kFragment100},                                         // no gl_Position
        {kVertex100, "void main() { }"},                                          // no colour output
        {kVertex100, "// void main() {\nvoid f() { gl_FragColor = vec4(0.0); }"}, // no entry point
    };
    for (const Failure& failure : failures)
    {
        std::string fv = failure.vertex, ff = failure.fragment;
        EXPECT_FALSE(PatchGLSLFog(fv, ff, 1, false)) << failure.vertex << "\n" << failure.fragment;
    }
}

TEST(GLSLFogTests, EveryPatchedPairLinksOnMesa)
{
    GLESTestContext* context = GLESTestContext::Get();
    ASSERT_NE(context, nullptr) << GLESTestContext::Error();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool es3 = version && strstr(version, "OpenGL ES 3") != nullptr;
    struct Pair
    {
        const char* vertex;
        const char* fragment;
    };
    const Pair pairs[] = {{kVertex100, kFragment100}, {kVertex300, kFragment300}};
    for (const Pair& pair : pairs)
    {
        if (pair.vertex == kVertex300 && !es3)
            continue;
        for (int mode = 1; mode <= 3; ++mode)
            for (bool premultiplied : {false, true})
            {
                std::string vertex = pair.vertex, fragment = pair.fragment;
                ASSERT_TRUE(PatchGLSLFog(vertex, fragment, mode, premultiplied));
                std::string error;
                const GLuint program = BuildTestProgram(vertex.c_str(), fragment.c_str(), &error);
                EXPECT_NE(program, 0u) << error << "\n" << vertex << "\n" << fragment;
                if (!program)
                    continue;
                EXPECT_GE(glGetUniformLocation(program, "_vantu_FogParams"), 0);
                EXPECT_GE(glGetUniformLocation(program, "_vantu_FogColor"), 0);
                glDeleteProgram(program);
            }
    }
}

TEST(GUIDTests, TextAndFreshValues)
{
    const uint32_t guid[4] = {0x12345678, 0, 0, 0};
    EXPECT_EQ(GUIDToString(guid), "87654321" + std::string(24, '0'));
    uint32_t a[4], b[4];
    GenerateGUID(a);
    GenerateGUID(b);
    EXPECT_NE(GUIDToString(a), GUIDToString(b));
    EXPECT_EQ(GUIDToString(a).size(), 32u);
    bool endsWithZero = false;
    EXPECT_TRUE(IsGLSLArrayUniform("u[0]", 4, 1, endsWithZero));
    EXPECT_TRUE(endsWithZero);
    EXPECT_FALSE(IsGLSLArrayUniform("[0]", 3, 1, endsWithZero));
    EXPECT_TRUE(IsGLSLArrayUniform("bones", 5, 4, endsWithZero));
    // Only the given length counts: a longer buffer behind the name is not read.
    EXPECT_TRUE(IsGLSLArrayUniform("u[0].x", 4, 1, endsWithZero));
    EXPECT_TRUE(endsWithZero);
    EXPECT_FALSE(IsGLSLArrayUniform("u[0]", 3, 1, endsWithZero));
}
} // namespace
