// The splat database's run-time side: missing alphamaps, the weights and the base map.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Resolutions from this size on overflow the 16.16 row steps.
constexpr int32_t kResolutionLimit = 32768;
// The largest base map the loading thread computes into a buffer of its own (64 MB).
constexpr int32_t kThreadedBasemapLimit = 4096;
// Hidden, not saved.
constexpr uint32_t kHideAndDontSave = 13;
constexpr int kWrapClamp = 1;

int32_t OwnerID(const SplatDatabase& database)
{
    return database.owner ? database.owner->GetInstanceID() : 0;
}

Vector3f TerrainSize(const SplatDatabase& database)
{
    return database.owner ? database.owner->GetHeightmap().GetWorldSize() : Vector3f(0, 0, 0);
}

// A value in 16.16 fixed point taken modulo a 16.16 width (the masks wrap there anyway), so
// that it fits 32 bits whatever the tiling.
uint32_t WrapFixed(double value, uint32_t width)
{
    if (!std::isfinite(value) || width == 0)
        return 0;
    double wrapped = std::fmod(std::trunc(value), double(width));
    if (wrapped < 0)
        wrapped += double(width);
    return uint32_t(wrapped);
}

// A texture made by code; null when this build has no texture class.
Texture2D* NewTexture()
{
    Object* object = Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault);
    Texture2D* texture = dynamic_cast<Texture2D*>(object);
    if (!texture && object)
        Object::Delete(object);
    return texture;
}

// Off the main thread references resolve through the thread-safe lookup, which never goes
// through the main thread's loading path.
Texture2D* ResolveTexture(const PPtr<Texture2D>& reference, bool threaded)
{
    if (!threaded)
        return reference;
    return dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(reference.GetInstanceID()));
}

struct SplatSampler
{
    std::vector<uint32_t> pixels; // RGBA bytes as read
    uint32_t width = 1;
    uint32_t xMask = 0, zMask = 0;
    uint32_t xStep = 0, zStep = 0;
    uint32_t xStart = 0, zPosition = 0;
    uint32_t xPosition = 0, rowOffset = 0;
};
} // namespace

int32_t SplatDatabase::GetUsableAlphamapResolution()
{
    if (alphamapResolution > 0 && alphamapResolution < kResolutionLimit)
        return alphamapResolution;
    if (!resolutionReported)
        ErrorStringObject(
            FormatString("The terrain alphamap resolution %d cannot be used; %d is used instead.",
                         alphamapResolution, kDefaultResolution)
                .c_str(),
            OwnerID(*this));
    resolutionReported = true;
    alphamapResolution = kDefaultResolution;
    return alphamapResolution;
}

int32_t SplatDatabase::GetUsableBasemapResolution()
{
    if (baseMapResolution > 0 && baseMapResolution < kResolutionLimit)
        return baseMapResolution;
    return TakeDefaultBasemapResolution();
}

int32_t SplatDatabase::TakeDefaultBasemapResolution()
{
    if (!resolutionReported)
        ErrorStringObject(
            FormatString("The terrain base map resolution %d cannot be used; %d is used instead.",
                         baseMapResolution, kDefaultResolution)
                .c_str(),
            OwnerID(*this));
    resolutionReported = true;
    baseMapResolution = kDefaultResolution;
    return baseMapResolution;
}

Vector2f SplatDatabase::GetUsableTileSize(int32_t splat)
{
    Vector2f tile = splats[size_t(splat)].tileSize;
    const Vector3f size = TerrainSize(*this);
    const bool badX = !(tile.x > 0) || !std::isfinite(tile.x), badY = !(tile.y > 0) || !std::isfinite(tile.y);
    if ((badX || badY) && !tileSizeReported)
    {
        ErrorStringObject(
            FormatString("Terrain splat %d has a tile size that is not above 0; the terrain size is "
                         "used instead.",
                         splat)
                .c_str(),
            OwnerID(*this));
        tileSizeReported = true;
    }
    if (badX)
        tile.x = size.x > 0 ? size.x : 1.0f;
    if (badY)
        tile.y = size.z > 0 ? size.z : 1.0f;
    return tile;
}

Texture2D* SplatDatabase::GetAlphaTexture(int32_t index, bool threaded) const
{
    if (index < 0 || size_t(index) >= alphaTextures.size())
        return nullptr;
    return ResolveTexture(alphaTextures[size_t(index)], threaded);
}

Texture2D* SplatDatabase::GetBasemap() const
{
    Object* object = Object::IDToPointer(basemap);
    return dynamic_cast<Texture2D*>(object);
}

void SplatDatabase::DestroyBasemap()
{
    if (Texture2D* texture = GetBasemap())
        Object::Delete(texture);
    basemap = 0;
}

Texture2D* SplatDatabase::AddAlphaTexture(const ColorRGBAf& color)
{
    const int32_t resolution = GetUsableAlphamapResolution();
    Texture2D* texture = CreateTexture2DFromCode(kAwakeAfterAddOrCopy, kMemTexture);
    if (!texture)
        return nullptr;
    texture->Resize(resolution, resolution, kTexFormatARGB32, true);
    texture->SetWrapMode(kWrapClamp);
    ImageReference image;
    if (texture->GetImageReference(&image, 0, 0))
    {
        auto channel = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
        // Format 5 stores alpha, red, green, blue.
        const uint8_t texel[4] = {channel(color.a), channel(color.r), channel(color.g), channel(color.b)};
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int x = 0; x < image.GetWidth(); ++x)
                std::memcpy(row + size_t(x) * 4, texel, 4);
        }
        texture->UpdateImageData();
    }
    else
        ErrorStringObject("Unable to retrieve image reference", OwnerID(*this));
    texture->SetName(FormatString("SplatAlpha %u", unsigned(alphaTextures.size())).c_str());
    return texture;
}

void SplatDatabase::AwakeAfterLoad(int32_t, bool computedOnLoadingThread)
{
    // After a background load the missing alphamaps are made too (only the dirty mark is left
    // to the loading thread's pass): were they not, a terrain whose stored list lacks them would
    // draw without its control textures when loaded in the background and with them when loaded
    // in the foreground, a wrong result that depends on how it was loaded. Textures cannot be
    // made on the loading thread, so this is the first place they can be.
    const size_t needed = (splats.size() + 3) / 4;
    // A shorter stored list is grown with empty entries, which are then made.
    if (alphaTextures.size() < needed)
        alphaTextures.resize(needed);
    for (size_t k = 0; k < needed; ++k)
    {
        if (static_cast<Texture2D*>(alphaTextures[k]))
            continue;
        Texture2D* texture = AddAlphaTexture(k == 0 ? ColorRGBAf{1, 0, 0, 0} : ColorRGBAf{0, 0, 0, 0});
        alphaTextures[k] = texture;
    }
    if (!computedOnLoadingThread)
        basemapDirty = true;
}

void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& buffer)
{
    GetAlphamaps(buffer, false, nullptr);
}

void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& buffer, bool threaded, bool* missing)
{
    const int32_t owner = OwnerID(*this);
    int32_t resolution = GetUsableAlphamapResolution();
    const size_t count = splats.size();
    const size_t maps = (count + 3) / 4;
    for (size_t k = 0; k < maps; ++k)
    {
        Texture2D* texture = GetAlphaTexture(int32_t(k), threaded);
        if (!texture)
        {
            if (missing)
                *missing = true;
            ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(k)).c_str(), owner);
            continue;
        }
        if (texture->GetDataWidth() == resolution)
            continue;
        if (k > 0)
            ErrorStringObject(
                FormatString(
                    "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.",
                    int(k))
                    .c_str(),
                owner);
        else if (texture->GetDataWidth() > 0 && texture->GetDataWidth() < kResolutionLimit)
        {
            ReportLogMessage(
                FormatString("splatdatabase alphamap %d texture size doesn't match alphamap resolution "
                             "setting: please resave the terrain asset.",
                             int(k))
                    .c_str(),
                0, "", __LINE__, LogModeWarning, owner, 0);
            alphamapResolution = resolution = texture->GetDataWidth();
        }
    }
    const size_t texels = size_t(resolution) * size_t(resolution);
    buffer.assign(count * texels, 0);
    std::vector<uint8_t> pixels;
    for (size_t k = 0; k < maps; ++k)
    {
        Texture2D* texture = GetAlphaTexture(int32_t(k), threaded);
        pixels.resize(texels * 4);
        if (!texture || texture->GetDataWidth() != resolution || texture->GetDataHeight() != resolution ||
            !texture->ReadMipLevelRGBA32(0, pixels.data()))
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is invalid", int(k)).c_str(), owner);
            continue;
        }
        const size_t channels = std::min<size_t>(4, count - 4 * k);
        for (size_t t = 0; t < texels; ++t)
            for (size_t c = 0; c < channels; ++c)
                buffer[t * count + 4 * k + c] = pixels[t * 4 + c];
    }
}

void SplatDatabase::RecalculateBasemap(bool upload)
{
    const bool threaded = !CurrentThread::IsMainThread();
    int32_t R = GetUsableBasemapResolution();
    int colorSpace = 0;
    if (threaded)
    {
        // No object is made here: the pixels wait for the main thread, which stores and uploads
        // them. A base map larger than the loading thread's buffer is left to the main thread.
        if (R > kThreadedBasemapLimit)
        {
            basemapDirty = true;
            return;
        }
        std::vector<uint8_t> pixels(size_t(R) * size_t(R) * 4);
        const bool complete = ComputeBasemapPixels(R, true, pixels.data(), colorSpace);
        // What was missing (not yet read, or an alphamap still to be made) may be there by the
        // main-thread awake: the base map stays dirty to be made again there.
        basemapDirty = !complete;
        pendingBasemap = std::move(pixels);
        pendingBasemapResolution = R;
        pendingBasemapColorSpace = colorSpace;
        return;
    }
    Texture2D* texture = PrepareBasemap(R);
    uint8_t* out = texture ? texture->GetRawImageData() : nullptr;
    // A resolution that no texture can take (beyond the largest edge, or more memory than can
    // be had) is unusable like the others: the default is taken.
    if (!out && R != kDefaultResolution)
    {
        R = TakeDefaultBasemapResolution();
        texture = PrepareBasemap(R);
        out = texture ? texture->GetRawImageData() : nullptr;
    }
    if (!out)
    {
        // Said once; the base map is not tried again every frame, only when it is marked again.
        if (!basemapFailureReported)
            ErrorStringObject("The terrain base map could not be made.", OwnerID(*this));
        basemapFailureReported = true;
        basemapDirty = false;
        return;
    }
    ComputeBasemapPixels(R, false, out, colorSpace);
    texture->SetColorSpaceNoApply(colorSpace);
    texture->RebuildMipMap();
    basemapDirty = false;
    if (upload)
        UploadBasemap();
}

Texture2D* SplatDatabase::PrepareBasemap(int32_t R)
{
    Texture2D* texture = GetBasemap();
    if (!texture)
    {
        texture = NewTexture();
        if (!texture)
            return nullptr;
        texture->Reset();
        texture->SetHideFlags(kHideAndDontSave);
        basemap = texture->GetInstanceID();
    }
    // A texture that could not take the size keeps its old one: the pixels of R x R would
    // not fit it.
    if ((texture->GetDataWidth() != R || texture->GetDataHeight() != R ||
         texture->GetTextureFormat() != kTexFormatRGBA32 || !texture->HasMipMap()) &&
        !texture->Resize(R, R, kTexFormatRGBA32, true))
        return nullptr;
    return texture;
}

void SplatDatabase::StoreBasemapPixels(int32_t R, const uint8_t* pixels, int colorSpace)
{
    Texture2D* texture = PrepareBasemap(R);
    uint8_t* out = texture ? texture->GetRawImageData() : nullptr;
    if (!out)
        return;
    std::memcpy(out, pixels, size_t(R) * size_t(R) * 4);
    texture->SetColorSpaceNoApply(colorSpace);
    texture->RebuildMipMap();
}

bool SplatDatabase::ComputeBasemapPixels(int32_t R, bool threaded, uint8_t* out, int& colorSpace)
{
    const int32_t owner = OwnerID(*this);
    bool complete = true;
    const Vector3f size = TerrainSize(*this);
    const double sx = size.x, sz = size.z;
    const size_t n = splats.size();
    std::vector<SplatSampler> samplers(n);
    for (size_t i = 0; i < n; ++i)
    {
        SplatSampler& sampler = samplers[i];
        Texture2D* splat = ResolveTexture(splats[i].texture, threaded);
        if (!splat || splat->GetDataWidth() <= 0 || splat->GetDataHeight() <= 0)
        {
            if (!splat)
                complete = false;
            ErrorStringObject(FormatString("Terrain splat %d is null.", int(i)).c_str(), owner);
            sampler.pixels.assign(1, 0xFFFFFFFFu);
            continue;
        }
        if (splat->GetStoredColorSpace() != 0)
            colorSpace = 1;
        const Vector2f tile = GetUsableTileSize(int32_t(i));
        const double ax = sx / tile.x, az = sz / tile.y;
        const int64_t w = splat->GetDataWidth(), h = splat->GetDataHeight();
        // One texture texel to about one base-map texel; a footprint larger than the texture
        // takes the full-size level.
        auto footprint = [R](double tiles)
        {
            const double value = std::isfinite(tiles) && tiles > 0 ? std::trunc(double(R) / tiles) : 1.0;
            return int64_t(std::clamp(value, 1.0, double(1 << 30)));
        };
        const int64_t quotient = (w * h) / (footprint(ax) * footprint(az));
        const int mipCount = std::max(1, splat->CountDataMipmaps());
        int mip = 0;
        if (quotient >= 1)
            mip = std::clamp(int(0.5 * std::log2(double(quotient))), 0, mipCount - 1);
        const uint32_t mw = uint32_t(std::max<int64_t>(w >> mip, 1)),
                       mh = uint32_t(std::max<int64_t>(h >> mip, 1));
        sampler.pixels.assign(size_t(mw) * mh, 0);
        if (!splat->ReadMipLevelRGBA32(mip, reinterpret_cast<uint8_t*>(sampler.pixels.data())))
        {
            std::fill(sampler.pixels.begin(), sampler.pixels.end(), 0u);
            ErrorStringObject("Failed to get pixels of splat texture", owner);
        }
        sampler.width = mw;
        const uint32_t xWidth = mw << 16, zWidth = mh << 16;
        sampler.xMask = xWidth - 1;
        sampler.zMask = zWidth - 1;
        sampler.xStep = WrapFixed(ax * mw / R * 65536.0, xWidth);
        sampler.zStep = WrapFixed(az * mh / R * 65536.0, zWidth);
        const Vector2f offset = splats[i].tileOffset;
        sampler.xStart = WrapFixed(double(mw) * ax * (sx != 0 ? offset.x / sx : 0.0) * 65536.0, xWidth);
        sampler.zPosition =
            sampler.zMask &
            (WrapFixed(az * (sz != 0 ? offset.y / sz : 0.0) * mh * 65536.0, zWidth) + sampler.zStep / 2);
    }

    std::vector<uint8_t> weights;
    if (n > 0)
    {
        bool missing = false;
        GetAlphamaps(weights, threaded, &missing);
        complete = complete && !missing;
    }
    const int64_t W = GetUsableAlphamapResolution();
    const int64_t alphaStep = (W << 16) / R;
    if (n == 0)
        std::memset(out, 255, size_t(R) * size_t(R) * 4);
    for (int32_t r = 0; n > 0 && r < R; ++r)
    {
        const int64_t ar = std::min<int64_t>((int64_t(r) * alphaStep) >> 16, W - 1);
        for (SplatSampler& sampler : samplers)
        {
            sampler.xPosition = sampler.xMask & (sampler.xStart + sampler.xStep / 2);
            sampler.rowOffset = sampler.width * (sampler.zPosition >> 16);
        }
        uint8_t* row = out + size_t(r) * size_t(R) * 4;
        for (int32_t c = 0; c < R; ++c)
        {
            const int64_t ac = std::min<int64_t>((int64_t(c) * alphaStep) >> 16, W - 1);
            const uint8_t* g = weights.data() + size_t(ar * W + ac) * n;
            uint32_t sum[3] = {0, 0, 0};
            for (size_t s = 0; s < n; ++s)
            {
                SplatSampler& sampler = samplers[s];
                const size_t index = std::min<size_t>(sampler.rowOffset + (sampler.xPosition >> 16),
                                                      sampler.pixels.size() - 1);
                const uint8_t* texel = reinterpret_cast<const uint8_t*>(&sampler.pixels[index]);
                sampler.xPosition = (sampler.xPosition + sampler.xStep) & sampler.xMask;
                for (int k = 0; k < 3; ++k)
                    sum[k] += (uint32_t(texel[k]) * g[s]) >> 8;
            }
            uint8_t* texel = row + size_t(c) * 4;
            // Weights that sum past 255 would carry into the next byte.
            for (int k = 0; k < 3; ++k)
                texel[k] = uint8_t(std::min<uint32_t>(sum[k], 255));
            texel[3] = 0;
        }
        for (SplatSampler& sampler : samplers)
            sampler.zPosition = (sampler.zPosition + sampler.zStep) & sampler.zMask;
    }
    return complete;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!basemapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
    if (!pendingBasemap.empty())
    {
        StoreBasemapPixels(pendingBasemapResolution, pendingBasemap.data(), pendingBasemapColorSpace);
        std::vector<uint8_t>().swap(pendingBasemap);
    }
    Texture2D* texture = GetBasemap();
    if (!texture)
        return;
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetWrapMode(kWrapClamp);
    texture->AwakeAfterLoad(kAwakeCreatedFromCode);
}
