// Present cost per frame at 640x1136, headless on Mesa's software rasteriser: a display's frame
// (its back buffer bound, cleared, prepared for presentation and presented, then one pixel read
// so that the driver has finished the work) against the clear-and-read loop of a hand-written
// EGL program on its own context, interleaved in the same run. Argument 0 renders at the
// screen's size; 1 renders into a half-size target that is drawn into the system buffer, and
// the hand-written loop then does the same: it clears a half-size texture and draws it, filtered,
// over its full-size framebuffer with a program of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/GlesHelper.h"
#include "Platform/Display/DisplayScreens.h"
#include "Platform/GL/GLContext.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

namespace
{
// Each iteration times a batch of kFrames baseline frames and then a batch of kFrames display
// frames, and adds the wall time of each batch to a sum of its own. HandWritten and the
// DisplayConnection each have their own GL context, so the matching context is made current before
// a batch, outside the timed section. The counters divide the sums by iterations times kFrames.
// The time the library itself reports covers both batches, 16 frames in all, so the counters are
// the figures to compare.
constexpr int kWidth = 640, kHeight = 1136, kFrames = 8;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads from whichever framebuffer is bound, so the caller must first bind the one whose work it
// wants to wait for. The pixels go to client memory, so the call can't return before they have
// been rendered.
void ReadOnePixel()
{
    uint8_t rgba[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    benchmark::DoNotOptimize(rgba[0]);
}

// The compile status is not queried here. A shader that failed to compile makes the later link
// fail, and CreateHalfSizeTarget reports that by returning false.
GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The hand-written program: a surfaceless context, one framebuffer of colour and depth; with a
// half-size target, a texture framebuffer and the program that draws the texture over the screen.
struct HandWritten
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0, color = 0, depth = 0;
    // These stay 0 unless the half-size target is asked for. Frame tests targetFramebuffer to
    // choose between its two paths.
    GLuint targetFramebuffer = 0, targetTexture = 0, program = 0;

    bool CreateHalfSizeTarget()
    {
        glGenTextures(1, &targetTexture);
        glBindTexture(GL_TEXTURE_2D, targetTexture);
        // The texture has a single level, and the default minifying filter expects mipmaps, so
        // without these settings it would be incomplete. At 320x568 it is also not a power of two,
        // for which OpenGL ES 2.0 requires clamping to the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth / 2, kHeight / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &targetFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        // Clip coordinates become texture coordinates by p * 0.5 + 0.5: the corner (-1, -1)
        // samples (0, 0) and (1, 1) samples (1, 1).
        GLuint vertex = CompileShader(GL_VERTEX_SHADER, "attribute vec2 p;\nvarying vec2 uv;\n"
                                                        "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n");
        GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, "precision mediump float;\nvarying vec2 uv;\n"
                                                            "uniform sampler2D t;\n"
                                                            "void main() { gl_FragColor = texture2D(t, uv); }\n");
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute bindings take effect at the next link, so this must come before glLinkProgram.
        // Frame relies on p being at index 0.
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    // Returns false at the first step that fails. On success the new context is left current, so
    // the caller has to switch before it uses another one.
    bool Create(bool halfSizeTarget)
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            return false;
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_NONE};
        // The context is never given a surface to draw to, so it is made without a config; all
        // rendering goes to framebuffer objects.
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT || !MakeCurrent())
            return false;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kWidth, kHeight);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        // One packed renderbuffer serves both depth and stencil, so it is attached at both points.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        // With false the target is skipped and the result is true, which leaves targetFramebuffer
        // at 0.
        return !halfSizeTarget || CreateHalfSizeTarget();
    }
    bool MakeCurrent() { return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context); }
    // Without a target this clears and reads the full-size framebuffer. With one, it clears the
    // small texture and draws it over the full-size framebuffer, which needs no clear of its own
    // because the quad covers every pixel. The viewport belongs to the context and not to the
    // framebuffer, so each pass sets it.
    void Frame()
    {
        if (!targetFramebuffer)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            ReadOnePixel();
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
        glViewport(0, 0, kWidth / 2, kHeight / 2);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        // Four corners in strip order make two triangles over the whole clip space. No array
        // buffer is bound in this context, so the attribute pointer refers to this client memory.
        static const float kCorners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targetTexture);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ReadOnePixel();
    }
};

void BM_DisplayPresent(benchmark::State& state)
{
    HandWritten baseline;
    if (!baseline.Create(state.range(0) != 0))
    {
        state.SkipWithError("no surfaceless OpenGL ES context");
        return;
    }
    Platform::DisplayScreen* screen = Platform::ConnectSecondScreen(kWidth, kHeight);
    auto display = std::make_unique<DisplayConnection>(screen);
    display->CreateView(true);
    display->CreateContext(nullptr);
    if (!display->surface.context)
    {
        state.SkipWithError("no display context");
        return;
    }
    // Create left the baseline's context current, so the display's has to replace it before the
    // extension flags are set up and the surface is built.
    Platform::GLContext::SetCurrentContext(display->surface.context);
    InitGLESExtensionFlags(display->surface.context->GetAPI());
    RenderingSurfaceParams params;
    // Argument 1 asks for a 320x568 target. Argument 0 passes -1, which stands for the screen's
    // own size.
    params.targetW = state.range(0) ? kWidth / 2 : -1;
    params.targetH = state.range(0) ? kHeight / 2 : -1;
    params.use32bitColor = params.use24bitDepth = true;
    display->RecreateSurface(params);
    // One frame each beforehand: the target's blit program is compiled on first use.
    display->Present();
    baseline.MakeCurrent();
    baseline.Frame();

    double baselineSeconds = 0.0, presentSeconds = 0.0;
    for (auto _ : state)
    {
        // Interleaved, so that the ratio does not depend on the machine's load.
        baseline.MakeCurrent();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
            baseline.Frame();
        baselineSeconds += Seconds(start);

        Platform::GLContext::SetCurrentContext(display->surface.context);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
        {
            SetEngineBuffersAsBackBuffer(&display->surface);
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            display->Present();
            // Present may leave another framebuffer bound. Binding the system one makes the read
            // wait for the presented image.
            glBindFramebuffer(GL_FRAMEBUFFER, display->surface.systemFB);
            ReadOnePixel();
        }
        presentSeconds += Seconds(start);
    }
    // With 100 iterations there are 800 frames, so 0.4 seconds in a sum comes out as 0.5 ms per
    // frame.
    const double frames = double(state.iterations()) * kFrames;
    state.counters["baseline_ms_per_frame"] = baselineSeconds * 1000.0 / frames;
    state.counters["present_ms_per_frame"] = presentSeconds * 1000.0 / frames;
    state.counters["ratio"] = presentSeconds / baselineSeconds;
    // The display was built on the connected screen, so it is destroyed before the screen is
    // disconnected.
    display.reset();
    Platform::GLContext::SetCurrentContext(nullptr);
    Platform::DisconnectSecondScreen();
}
BENCHMARK(BM_DisplayPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
