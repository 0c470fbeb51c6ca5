#include "Classes/PlayerScreenshots.h"

#include <cstdio>
#include <map>
#include <vector>

#include "Classes/Vantu/GlesHelper.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
std::multimap<uint64_t, std::string> g_Screenshots;
} // namespace

void AddPlayerScreenshot(uint64_t frame, const std::string& path)
{
    g_Screenshots.emplace(frame, path);
}

void ClearPlayerScreenshots()
{
    g_Screenshots.clear();
}

bool WriteSurfacePNG(VantuRenderingSurface& surface, const std::string& path)
{
    const int width = int(surface.systemW), height = int(surface.systemH);
    if (!surface.systemFB || width <= 0 || height <= 0)
    {
        PrintConsole("Screenshot %s: the display has no buffers\n", path.c_str());
        return false;
    }
    ScopedCurrentContext guard(surface.context);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (const GLenum error = glGetError())
    {
        PrintConsole("Screenshot %s: reading the frame failed (GL error 0x%04X)\n", path.c_str(), error);
        return false;
    }
    // GL rows come bottom first, as the image code keeps them.
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
    std::vector<uint8_t> png;
    if (!EncodeImagePNG(image, png))
    {
        PrintConsole("Screenshot %s: the PNG could not be made\n", path.c_str());
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    const bool written = file && fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file && fclose(file) != 0)
        return false;
    if (!written)
    {
        PrintConsole("Screenshot %s: the file could not be written\n", path.c_str());
        return false;
    }
    PrintConsole("Screenshot of frame written to %s\n", path.c_str());
    return true;
}

void CapturePlayerScreenshots(VantuRenderingSurface& surface, uint64_t presentNumber)
{
    auto range = g_Screenshots.equal_range(presentNumber);
    for (auto it = range.first; it != range.second; ++it)
        WriteSurfacePNG(surface, it->second);
}
