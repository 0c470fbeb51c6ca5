#include "Runtime/Player/Screenshots/Screenshot.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/ApplicationFolders.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Player/Screenshots/GfxCaptureScreenshot.h"
#include "Runtime/Player/Screenshots/ScreenshotImage.h"
#include "Runtime/Player/Screenshots/ScreenshotRenderingInterface.h"

namespace
{
struct CaptureRecord
{
    std::string path;
    ScreenshotImage* image = nullptr;
};

bool g_Requested = false;
std::string g_RequestedPath;
int g_SuperSize = 0;
// One writer for the process; it owns its record while it runs.
Thread g_Writer;

void* WriteScreenshot(void* userData)
{
    auto* record = static_cast<CaptureRecord*>(userData);
    if (!StoreScreenshotPNG(*record->image, record->path.c_str()))
        ErrorString("Failed to store screen shot");
    DestroyScreenshotImage(record->image);
    delete record;
    return nullptr;
}

bool ReadBack(const ScreenshotRect& window, ScreenshotImage& image)
{
    return image.pixels && GetGfxCaptureScreenshotInterface().CaptureScreenshot(
                               int(window.x), int(window.y), image.width, image.height, image.pixels);
}

ScreenshotImage* CaptureSingle(const ScreenshotRect& window)
{
    ScreenshotImage* image = CreateScreenshotImage(int(window.width), int(window.height));
    if (ReadBack(window, *image))
        return image;
    DestroyScreenshotImage(image);
    return nullptr;
}

struct SavedCamera
{
    int instanceID;
    ScreenshotRect viewport;
};
struct SavedTexture
{
    int instanceID;
    float mipBias;
};

// Shifts the projection by a sub-pixel offset so that pass (i, j) samples its own point of
// every pixel.
void OffsetCamera(ScreenshotRenderingInterface& rendering, int id, int i, int j, int n)
{
    rendering.ResetCameraProjection(id);
    ScreenshotRect pixels = rendering.GetCameraPixelRect(id);
    Matrix4x4f projection = rendering.GetCameraProjection(id);
    float dx = (float(j) / n - 0.5f) / (pixels.width * 0.5f);
    float dy = (float(i) / n - 0.5f) / (pixels.height * 0.5f);
    if (rendering.IsCameraOrthographic(id))
    {
        projection.Get(0, 3) -= dx;
        projection.Get(1, 3) -= dy;
    }
    else
    {
        projection.Get(0, 2) += dx;
        projection.Get(1, 2) += dy;
    }
    rendering.SetCameraProjection(id, projection);
}

void Interleave(const ScreenshotImage& pass, ScreenshotImage& large, int i, int j, int n)
{
    for (int r = 0; r < pass.height; ++r)
        for (int c = 0; c < pass.width; ++c)
            std::memcpy(large.pixels + (size_t(r * n + i) * large.width + size_t(c) * n + j) * 4,
                        pass.pixels + (size_t(r) * pass.width + c) * 4, 4);
}

std::vector<SavedTexture> SharpenTextures(ScreenshotRenderingInterface& rendering, int n)
{
    std::vector<int> ids;
    rendering.GetTextures(ids);
    std::vector<SavedTexture> saved;
    float lowering = 1.0f + std::log2(float(n));
    for (int id : ids)
    {
        saved.push_back({id, rendering.GetTextureMipBias(id)});
        if (!rendering.TextureHasMipMaps(id))
            continue;
        rendering.SetTextureMipBias(id, saved.back().mipBias - lowering);
        rendering.ApplyTextureSettings(id);
    }
    return saved;
}

std::vector<SavedCamera> SaveCameras(ScreenshotRenderingInterface& rendering)
{
    std::vector<int> ids;
    rendering.GetCameras(ids);
    std::vector<SavedCamera> saved;
    for (int id : ids)
        if (rendering.CameraExists(id))
            saved.push_back({id, rendering.GetCameraNormalizedViewport(id)});
    return saved;
}

ScreenshotImage* CaptureSuperSized(const ScreenshotRect& window, int n)
{
    ScreenshotRenderingInterface& rendering = GetScreenshotRenderingInterface();
    int width = int(window.width), height = int(window.height);
    ScreenshotImage* large = CreateScreenshotImage(width * n, height * n);
    ScreenshotImage* pass = CreateScreenshotImage(width, height);
    if (!large->pixels || !pass->pixels)
    {
        DestroyScreenshotImage(pass);
        DestroyScreenshotImage(large);
        return nullptr;
    }

    std::vector<SavedCamera> cameras = SaveCameras(rendering);
    std::vector<SavedTexture> textures = SharpenTextures(rendering, n);
    int anisoMin, anisoMax;
    rendering.GetAnisoLimits(anisoMin, anisoMax);
    rendering.SetAnisoLimits(16, 16);

    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
        for (int j = 0; j < n && ok; ++j)
        {
            for (const SavedCamera& camera : cameras)
                if (rendering.CameraExists(camera.instanceID))
                    OffsetCamera(rendering, camera.instanceID, i, j, n);
            rendering.RenderCamerasAndRepaintGUI();
            ok = ReadBack(window, *pass);
            if (ok)
                Interleave(*pass, *large, i, j, n);
        }

    rendering.SetAnisoLimits(anisoMin, anisoMax);
    for (const SavedTexture& texture : textures)
    {
        rendering.SetTextureMipBias(texture.instanceID, texture.mipBias);
        rendering.ApplyTextureSettings(texture.instanceID);
    }
    for (const SavedCamera& camera : cameras)
    {
        if (!rendering.CameraExists(camera.instanceID))
            continue;
        rendering.SetCameraNormalizedViewport(camera.instanceID, camera.viewport);
        rendering.ResetCameraProjection(camera.instanceID);
    }

    DestroyScreenshotImage(pass);
    if (ok)
        return large;
    DestroyScreenshotImage(large);
    return nullptr;
}
} // namespace

void RequestScreenshot(const std::string& fileName, int superSize)
{
    g_RequestedPath = JoinPath(GetPersistentDataPath(), fileName);
    g_Requested = true;
    g_SuperSize = std::clamp(superSize, 0, kMaxScreenshotSuperSize);
}

bool IsScreenshotRequested()
{
    return g_Requested;
}

const std::string& GetRequestedScreenshotPath()
{
    return g_RequestedPath;
}

int GetRequestedScreenshotSuperSize()
{
    return g_Requested ? g_SuperSize : 0;
}

void CaptureRequestedScreenshot()
{
    if (!g_Requested)
        return;
    ScreenshotRect window = GetScreenshotRenderingInterface().GetWindowRect();
    ScreenshotImage* image = g_SuperSize < 2 ? CaptureSingle(window) : CaptureSuperSized(window, g_SuperSize);
    if (image)
    {
        auto* record = new CaptureRecord{g_RequestedPath, image};
        g_Writer.WaitForExit();
        g_Writer.SetName("VantuScreenshotWriter");
        g_Writer.Run(WriteScreenshot, record);
    }
    else
        ErrorString("Failed to capture screen shot");
    g_Requested = false;
    g_RequestedPath.clear();
    g_SuperSize = 0;
}

void WaitForScreenshotWriter()
{
    g_Writer.WaitForExit();
}
