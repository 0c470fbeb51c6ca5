#include "Classes/PlayerScreenshots.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "Classes/Vantu/GlesHelper.h"
#include "Runtime/Core/Files/FileReplacement.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
std::multimap<uint64_t, std::string> g_Screenshots;
// Screenshots that were due and could not be written.
std::atomic<int> g_FailedScreenshots{0};
// Encodes and writes the last frame read, off the frame: one at a time, in frame order.
std::thread g_Writer;
// What the writer wrote, announced on the main thread once it is done: the console is the
// main thread's.
std::string g_WrittenPath;
// The frames' pixels: the one being read on the main thread and the one the writer encodes.
// Kept from one screenshot to the next, so that a read neither zeroes nor faults in a new
// buffer of a whole frame.
std::vector<uint8_t> g_ReadPixels;
std::vector<uint8_t> g_WriterPixels;

void WaitForWriter()
{
    if (!g_Writer.joinable())
        return;
    g_Writer.join();
    if (!g_WrittenPath.empty())
        PrintConsole("Screenshot of frame written to %s\n", g_WrittenPath.c_str());
    g_WrittenPath.clear();
}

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
    WaitForWriter();
    g_Screenshots.clear();
    g_FailedScreenshots = 0;
    std::vector<uint8_t>().swap(g_ReadPixels);
    std::vector<uint8_t>().swap(g_WriterPixels);
}

bool FinishPlayerScreenshots()
{
    WaitForWriter();
    for (const auto& [frame, path] : g_Screenshots)
        fprintf(stderr, "vantu-player: screenshot %s: frame %llu was never presented\n", path.c_str(),
                static_cast<unsigned long long>(frame));
    const bool allWritten = g_Screenshots.empty() && g_FailedScreenshots == 0;
    ClearPlayerScreenshots();
    return allWritten;
}

namespace
{
// Reads the system framebuffer, rows bottom first as GL gives them; false with the problem printed.
bool ReadSurfacePixels(VantuRenderingSurface& surface, const std::string& path, std::vector<uint8_t>& pixels)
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
    pixels.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (const GLenum error = glGetError())
    {
        return Refuse("%s: reading the frame failed (GL error 0x%04X)", path, error);
    }
    return true;
}

bool WritePixelsPNG(const std::vector<uint8_t>& pixels, int width, int height, const std::string& path)
{
    // GL rows come bottom first, as the image code keeps them.
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixels.data()));
    std::vector<uint8_t> png;
    if (!EncodeImagePNG(image, png))
    {
        return Refuse("%s: the PNG could not be made", path);
    }
    // Written beside and renamed: a failed write (a full disk) leaves no cut picture behind.
    if (!WriteWholeFileBesideAndRename(png.data(), png.size(), path))
        return Refuse("%s: the file could not be written", path);
    return true;
}
} // namespace

bool WriteSurfacePNG(VantuRenderingSurface& surface, const std::string& path)
{
    std::vector<uint8_t> pixels;
    if (!ReadSurfacePixels(surface, path, pixels) ||
        !WritePixelsPNG(pixels, int(surface.systemW), int(surface.systemH), path))
        return false;
    PrintConsole("Screenshot of frame written to %s\n", path.c_str());
    return true;
}

void CapturePlayerScreenshots(VantuRenderingSurface& surface, uint64_t presentNumber)
{
    auto range = g_Screenshots.equal_range(presentNumber);
    for (auto it = range.first; it != range.second; ++it)
    {
        // The frame is read now, before it is presented; encoding it, most of a screenshot's
        // cost, overlaps the frames that follow.
        if (!ReadSurfacePixels(surface, it->second, g_ReadPixels))
        {
            ++g_FailedScreenshots;
            continue;
        }
        // The writer's buffer is free again once it is done; it becomes the next read's.
        WaitForWriter();
        g_WriterPixels.swap(g_ReadPixels);
        g_Writer = std::thread(
            [width = int(surface.systemW), height = int(surface.systemH), path = it->second]
            {
                if (WritePixelsPNG(g_WriterPixels, width, height, path))
                    g_WrittenPath = path;
                else
                    ++g_FailedScreenshots;
            });
    }
    g_Screenshots.erase(range.first, range.second);
}
