#pragma once
// A headless OpenGL ES context for the graphics tests: Mesa's surfaceless EGL platform, no
// window and no surface; drawing goes into a framebuffer object of the test's size (framebuffer
// 0 is incomplete there). One context serves the whole test process. Unless the environment
// says otherwise, it is a 2.0 context (MESA_GLES_VERSION_OVERRIDE=2.0) and the driver's shader
// cache lives in the tests' temporary folder (MESA_SHADER_CACHE_DIR).
#include <cstdint>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

class GLESTestContext
{
  public:
    // The process's context, made current; null (with the reason in Error()) when EGL cannot
    // give one.
    static GLESTestContext* Get();
    static const std::string& Error();

    // A complete RGBA8 colour + 24/8 depth-stencil framebuffer of that size, bound, with the
    // viewport covering it. Replaces the previous one.
    bool MakeFramebuffer(int width, int height);
    // RGBA bytes of one pixel of the bound framebuffer (y from the bottom).
    uint32_t ReadPixel(int x, int y) const;
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

  private:
    GLESTestContext() = default;
    bool Create();

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    GLuint m_Framebuffer = 0;
    GLuint m_Color = 0;
    GLuint m_DepthStencil = 0;
    int m_Width = 0;
    int m_Height = 0;
};

// Packs bytes as ReadPixel answers them.
constexpr uint32_t RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// Compiles and links a program with the devices' attribute locations (0 position, 1 colour,
// 2 normal, 3 + n texture coordinate n); 0 on failure, with the log in `error`.
GLuint BuildTestProgram(const char* vertexSource, const char* fragmentSource, std::string* error = nullptr);

// How DrawTextureOverViewport samples: the texture's own filtering, or nearest texels (with the
// nearest mip level) and edges clamped, one pixel per texel when the viewport has its size.
enum class TestSampling
{
    kTexturesOwn,
    kNearest,
    kNearestMipmap,
};

// Draws the GL texture over the viewport of the bound framebuffer with a sampling program of
// the tests' own (made once). The texture is left on unit 0, the program current and attribute
// array 0 disabled: callers restore their program and tell the device its state is stale.
void DrawTextureOverViewport(GLuint texture, TestSampling sampling);

// RGBA bytes of the bound framebuffer's lower-left width x height pixels, rows from the bottom.
std::vector<uint32_t> ReadTestPixels(int width, int height);
