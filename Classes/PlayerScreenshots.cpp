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
// Screenshots that were due and could not be written.
int g_FailedScreenshots = 0;

// Failures go to standard error: the run's caller must see them whatever the console does.
bool Refuse(const char* format, const std::string& path, unsigned value = 0)
{
    fputs("vantu-player: screenshot ", stderr);
    fprintf(stderr, format, path.c_str(), value);
    fputc('\n', stderr);
    return false;
}
} // namespace

void AddPlayerScreenshot(uint64_t frame, const std::string& path)
{
    g_Screenshots.emplace(frame, path);
}

void ClearPlayerScreenshots()
{
    g_Screenshots.clear();
    g_FailedScreenshots = 0;
}

bool FinishPlayerScreenshots()
{
    for (const auto& [frame, path] : g_Screenshots)
        fprintf(stderr, "vantu-player: screenshot %s: frame %llu was never presented\n", path.c_str(),
                static_cast<unsigned long long>(frame));
    const bool allWritten = g_Screenshots.empty() && g_FailedScreenshots == 0;
    ClearPlayerScreenshots();
    return allWritten;
}

bool WriteSurfacePNG(VantuRenderingSurface& surface, const std::string& path)
{
    const int width = int(surface.systemW), height = int(surface.systemH);
    if (!surface.systemFB || width <= 0 || height <= 0)
    {
        return Refuse("%s: the display has no buffers", path);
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
        return Refuse("%s: reading the frame failed (GL error 0x%04X)", path, error);
    }
    // GL rows come bottom first, as the image code keeps them.
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
    std::vector<uint8_t> png;
    if (!EncodeImagePNG(image, png))
    {
        return Refuse("%s: the PNG could not be made", path);
    }
    FILE* file = fopen(path.c_str(), "wb");
    bool written = file && fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file && fclose(file) != 0)
        written = false;
    if (!written)
        return Refuse("%s: the file could not be written", path);
    PrintConsole("Screenshot of frame written to %s\n", path.c_str());
    return true;
}

void CapturePlayerScreenshots(VantuRenderingSurface& surface, uint64_t presentNumber)
{
    auto range = g_Screenshots.equal_range(presentNumber);
    for (auto it = range.first; it != range.second; ++it)
        if (!WriteSurfacePNG(surface, it->second))
            ++g_FailedScreenshots;
    g_Screenshots.erase(range.first, range.second);
}
