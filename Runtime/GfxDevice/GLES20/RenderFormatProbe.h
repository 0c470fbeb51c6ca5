#pragma once
// Tells whether a render-target format works: an 8x8 texture of the format with a 16-bit depth
// renderbuffer must complete a framebuffer. Restores the framebuffer and renderbuffer bindings
// it found when it goes.
#include <cstdint>

class RenderFormatProbe
{
  public:
    RenderFormatProbe();
    ~RenderFormatProbe();
    RenderFormatProbe(const RenderFormatProbe&) = delete;
    RenderFormatProbe& operator=(const RenderFormatProbe&) = delete;

    bool Test(uint32_t internalFormat, uint32_t format, uint32_t type);

  private:
    int32_t m_OldFramebuffer = 0;
    int32_t m_OldRenderbuffer = 0;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Renderbuffer = 0;
    uint32_t m_Texture = 0;
};
