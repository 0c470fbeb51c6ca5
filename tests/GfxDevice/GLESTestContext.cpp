/*
 * Brings up one EGL context without a window for the whole test process and offers helpers to
 * build programs, draw a texture and read pixels back. Get runs Create once and remembers the
 * outcome, failure included; the reason for a failure is kept outside the object. With no surface
 * bound, MakeFramebuffer has to be called before drawing or reading. The drawing helpers change GL
 * state directly, behind the back of a device under test.
 */
#include "TestTemporaryRoot.h"
#include "GfxDevice/GLESTestContext.h"

#include <cstdlib>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

namespace
{
// Kept at file scope because a failed Create leads to the context object being deleted, while the
// reason must still be readable afterwards.
std::string g_Error;

// Answers a shader the caller must delete, or 0 after deleting the failed one itself. The log is
// copied only when the caller gave a string.
GLuint CompileShader(GLenum type, const char* source, std::string* error)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        if (error)
            *error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

const std::string& GLESTestContext::Error()
{
    return g_Error;
}

GLESTestContext* GLESTestContext::Get()
{
    // The static initialiser runs once, so a failed attempt is not repeated: later calls get the
    // same null. A context that was made is never deleted and lasts until the process ends.
    static GLESTestContext* context = []
    {
        GLESTestContext* made = new GLESTestContext();
        if (!made->Create())
        {
            delete made;
            return static_cast<GLESTestContext*>(nullptr);
        }
        return made;
    }();
    return context;
}

bool GLESTestContext::Create()
{
    // Before the display exists: the 2.0 device is tested on a 2.0 context, and the driver's
    // own shader cache goes to the tests' temporary folder, not the user's.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    const std::string cache = TestTemporaryRoot() + "/mesa-shader-cache";
    // The final 0 means an existing value is kept, so a setting from the outer environment wins
    // over this default.
    setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 0);
    // An extension function, so its address has to be asked for at run time and may be absent.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
    {
        g_Error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        g_Error = "no surfaceless EGL display";
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, which is why the count is checked as
    // well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
    {
        g_Error = "no OpenGL ES 2.0 EGL config";
        return false;
    }
    // A run under an ES 3 override asks for a 3.0 context, so that the 3.0 device is tested.
    const char* override = getenv("MESA_GLES_VERSION_OVERRIDE");
    // Only the first character decides: "3.0" or "3.2" asks for a version 3 context, "2.0" for
    // version 2.
    const EGLint version = override && override[0] == '3' ? 3 : 2;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // Made current with no draw or read surface, so there is no usable default framebuffer.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        g_Error = "no OpenGL ES 2.0 context";
        return false;
    }
    m_Display = display;
    m_Context = context;
    return true;
}

bool GLESTestContext::MakeFramebuffer(int width, int height)
{
    // The three objects are made together, so the framebuffer's name alone tells whether there is
    // an old set to delete.
    if (m_Framebuffer)
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteTextures(1, &m_Color);
        glDeleteRenderbuffers(1, &m_DepthStencil);
    }
    glGenTextures(1, &m_Color);
    glBindTexture(GL_TEXTURE_2D, m_Color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mipmaps, and this texture has a single level: without
    // this it would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &m_DepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Color, 0);
    // OpenGL ES 2.0 has no combined attachment point, so the one packed renderbuffer is attached
    // twice, for depth and for stencil.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    m_Width = width;
    m_Height = height;
    glViewport(0, 0, width, height);
    // Size and viewport are already set at this point even when the answer is false, so callers
    // need to check it.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

uint32_t GLESTestContext::ReadPixel(int x, int y) const
{
    uint8_t pixel[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Red ends up in the lowest byte: opaque blue reads as 0xFFFF0000.
    return RGBA(pixel[0], pixel[1], pixel[2], pixel[3]);
}

GLuint BuildTestProgram(const char* vertexSource, const char* fragmentSource, std::string* error)
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
    // Not compiled when the vertex shader failed, so the single check below covers both failures.
    // Deleting shader 0 is ignored by GL.
    GLuint fragment = vertex ? CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!fragment)
    {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // The position in this array is the attribute location. Bindings take effect only at link
    // time, so they have to come before glLinkProgram.
    const char* attributes[] = {"_glesVertex", "_glesColor", "_glesNormal", "_glesMultiTexCoord0"};
    for (GLuint i = 0; i < 4; ++i)
        glBindAttribLocation(program, i, attributes[i]);
    glLinkProgram(program);
    // The program keeps attached shaders alive; this only lets them go together with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        if (error)
            *error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void DrawTextureOverViewport(GLuint texture, TestSampling sampling)
{
    // Built on the first call and reused. The shader maps positions from -1..1 to texture
    // coordinates 0..1, so the texture fills the viewport.
    static GLuint sampler = BuildTestProgram(R"(
attribute vec4 _glesVertex;
varying mediump vec2 v_UV;
void main() { gl_Position = _glesVertex; v_UV = _glesVertex.xy * 0.5 + 0.5; })",
                                             R"(
uniform sampler2D u_Texture;
varying mediump vec2 v_UV;
void main() { gl_FragColor = texture2D(u_Texture, v_UV); })");
    glUseProgram(sampler);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // These parameters are stored in the texture object and are not put back, so the texture keeps
    // them after the draw.
    if (sampling != TestSampling::kTexturesOwn)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        sampling == TestSampling::kNearestMipmap ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glUniform1i(glGetUniformLocation(sampler, "u_Texture"), 0);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With a buffer bound, the pointer below would be read as an offset into it and not as the
    // address of the local array.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
}

std::vector<uint32_t> ReadTestPixels(int width, int height)
{
    // Widened before multiplying, so the product is not computed in int.
    std::vector<uint32_t> pixels(size_t(width) * height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
