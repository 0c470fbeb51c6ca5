// The floor under the player's first picture of the default game: a program that does only what
// that picture needs, with no engine code. It creates the same OpenGL ES context on surfaceless
// Mesa (3.0, else 2.0, as the player tries them), compiles and links the board's two shaders (the
// tinted board and the blocks' sheet, the same GLSL the game's shader files hold), uploads one
// texture, and draws the 5x5 board of the first level as quads, opaque and depth-tested, over a
// cleared 640x1136 colour and depth framebuffer, then reads the frame back so that the driver
// really draws it. Timed as a whole process against the player's `--frames 1` on the default game.
#include <cstdio>
#include <initializer_list>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace
{
const char* const kTintedVertex = R"(attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor * _Color;
    v_UV = _glesMultiTexCoord0.xy;
})";
const char* const kTintedFragment = R"(uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_FragColor = texture2D(_MainTex, v_UV) * v_Color;
})";
const char* const kSheetVertex = R"(attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
varying highp vec2 v_World;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _Color;
    v_UV = _glesMultiTexCoord0.xy;
    v_World = (_Object2World * _glesVertex).yz;
})";
const char* const kSheetFragment = R"(uniform sampler2D _MainTex;
uniform highp vec4 _ClipTop;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
varying highp vec2 v_World;
void main()
{
    if (v_World.x > _ClipTop.x && (v_World.y - _ClipTop.y) * _ClipTop.z > 0.0)
        discard;
    gl_FragColor = texture2D(_MainTex, v_UV) * v_Color;
})";

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLuint Compile(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled ? shader : 0;
}

// The program of the two stages with the player's attribute slots; 0 when it does not build.
GLuint Link(const char* vertex, const char* fragment)
{
    const GLuint stages[2] = {Compile(GL_VERTEX_SHADER, vertex), Compile(GL_FRAGMENT_SHADER, fragment)};
    if (!stages[0] || !stages[1])
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, stages[0]);
    glAttachShader(program, stages[1]);
    glBindAttribLocation(program, 0, "_glesVertex");
    glBindAttribLocation(program, 1, "_glesColor");
    glBindAttribLocation(program, 2, "_glesMultiTexCoord0");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDeleteShader(stages[0]);
    glDeleteShader(stages[1]);
    return linked ? program : 0;
}

// x, y, z, r, g, b, a, u, v for the six corners of the quad.
void AddQuad(std::vector<float>& vertices, float x0, float y0, float x1, float y1, float z,
             const float colour[3])
{
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners)
        vertices.insert(vertices.end(), {c[0], c[1], z, colour[0], colour[1], colour[2], 1.0f,
                                         c[0] > x0 ? 1.0f : 0.0f, c[1] > y0 ? 1.0f : 0.0f});
}

void DrawQuads(GLuint program, const std::vector<float>& vertices, const float tint[4])
{
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, kIdentity);
    const GLint world = glGetUniformLocation(program, "_Object2World");
    if (world >= 0)
        glUniformMatrix4fv(world, 1, GL_FALSE, kIdentity);
    glUniform4fv(glGetUniformLocation(program, "_Color"), 1, tint);
    glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
    const GLsizei stride = 9 * sizeof(float);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 9));
}
} // namespace

int main()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        fprintf(stderr, "no surfaceless display\n");
        return 1;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLContext context = EGL_NO_CONTEXT;
    for (EGLint api : {3, 2})
    {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT)
            break;
    }
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        fprintf(stderr, "no OpenGL ES context\n");
        return 1;
    }
    const GLsizei width = 640, height = 1136;
    GLuint framebuffer = 0, buffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);

    const GLuint tinted = Link(kTintedVertex, kTintedFragment);
    const GLuint sheet = Link(kSheetVertex, kSheetFragment);
    if (!tinted || !sheet)
    {
        fprintf(stderr, "the board's shaders do not build\n");
        return 1;
    }
    // One white texel stands for the sheet: the picture's colours come from the tints.
    GLuint texture = 0;
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    // The board behind, then its 5x5 blocks in front, in the first level's three colours.
    const float colours[3][3] = {{1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.3f}, {0.3f, 0.3f, 1.0f}};
    const float grey[3] = {0.5f, 0.5f, 0.5f}, opaque[4] = {1, 1, 1, 1};
    std::vector<float> board;
    AddQuad(board, -0.9f, -0.5f, 0.9f, 0.5f, 0.5f, grey);
    DrawQuads(tinted, board, opaque);
    // Each block is a renderer of its own, tinted by its material: a draw each, as the engine
    // draws them.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
        {
            const float x = -0.85f + column * 0.34f, y = -0.45f + row * 0.18f;
            const float* colour = colours[(row + column) % 3];
            const float tint[4] = {colour[0], colour[1], colour[2], 1.0f};
            std::vector<float> block;
            AddQuad(block, x, y, x + 0.3f, y + 0.16f, 0.0f, grey);
            DrawQuads(sheet, block, tint);
        }

    unsigned char pixel[4] = {};
    // The middle block (row 2, column 2) is the second colour, in front of the board.
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const bool drawn = glGetError() == GL_NO_ERROR && pixel[1] > pixel[0] && pixel[1] > pixel[2];
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    if (!drawn)
    {
        fprintf(stderr, "the board was not drawn\n");
        return 1;
    }
    return 0;
}
