#include "Tools/ContentTool/TerrainSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Shaders/Textures/Image.h"
#include "Tools/ContentTool/TextureSource.h"

namespace
{
constexpr int32_t kPatchSteps = 16;
constexpr float kSampleRange = 32766.0f;

int32_t PatchCount(int32_t levels)
{
    int32_t count = 0;
    for (int32_t l = 0; l <= levels; ++l)
        count += 1 << (2 * (levels - l));
    return count;
}

// The height of the coarse patch surface at fine offset (dx, dz) inside one of its cells of
// `step` samples, split on the cell's diagonal as the ground is drawn and collided.
float CoarseHeight(const std::vector<int16_t>& samples, int32_t side, int32_t cx, int32_t cz, int32_t step,
                   int32_t dx, int32_t dz)
{
    auto at = [&](int32_t x, int32_t z) { return float(samples[size_t(x) * size_t(side) + size_t(z)]); };
    const float fx = float(dx) / float(step), fz = float(dz) / float(step);
    const float h00 = at(cx, cz), h10 = at(cx + step, cz);
    const float h01 = at(cx, cz + step), h11 = at(cx + step, cz + step);
    if (fx > fz)
        return h00 + fx * (h10 - h00) + fz * (h11 - h10);
    return h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

bool ReadFloats(const Json& source, const char* key, float* out, size_t count)
{
    const auto found = source.find(key);
    if (found == source.end())
        return true;
    if (!found->is_array() || found->size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!(*found)[i].is_number())
            return false;
        out[i] = (*found)[i].get<float>();
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

bool IsReference(const Json& value)
{
    return value.is_object() && value.size() == 2 && value.contains("m_FileID") &&
           value.contains("m_PathID") && value["m_FileID"].is_number_integer() &&
           value["m_PathID"].is_number_integer();
}

bool ReadResolution(const Json& source, const char* key, Json& splatDatabase, const char* field,
                    std::string& error)
{
    const auto found = source.find(key);
    if (found == source.end())
        return true;
    if (!found->is_number_integer() || found->get<int64_t>() < 1 || found->get<int64_t>() > 4096)
        return error = std::string("\"") + key + "\" is a whole number from 1 to 4096", false;
    splatDatabase[field] = found->get<int32_t>();
    return true;
}

bool ExpandSplats(const Json& source, Json& fields, std::string& error)
{
    const bool any = source.contains("splats") || source.contains("alphamaps") ||
                     source.contains("alphamapResolution") || source.contains("baseMapResolution");
    if (!any)
        return true;
    if (fields.contains("m_SplatDatabase"))
        return error = "\"m_SplatDatabase\" comes from the terrain source and cannot be given beside it",
               false;
    Json database = Json::object();
    Json splats = Json::array();
    if (source.contains("splats"))
    {
        if (!source["splats"].is_array())
            return error = "\"splats\" is a list of layers", false;
        for (const Json& layer : source["splats"])
        {
            float tileSize[2] = {15, 15}, tileOffset[2] = {0, 0};
            if (!layer.is_object() || !layer.contains("texture") || !IsReference(layer["texture"]))
                return error = "a splat layer names its texture as {\"m_FileID\", \"m_PathID\"}", false;
            if (layer.contains("normalMap") && !IsReference(layer["normalMap"]))
                return error = "a splat layer's \"normalMap\" is a reference", false;
            if (!ReadFloats(layer, "tileSize", tileSize, 2) ||
                !ReadFloats(layer, "tileOffset", tileOffset, 2))
                return error = "a splat layer's \"tileSize\" and \"tileOffset\" are [x, z]", false;
            if (!(tileSize[0] > 0) || !(tileSize[1] > 0))
                return error = "a splat layer's tile size is above 0", false;
            splats.push_back({{"texture", layer["texture"]},
                              {"normalMap", layer.value("normalMap", Json{{"m_FileID", 0}, {"m_PathID", 0}})},
                              {"tileSize", {{"x", tileSize[0]}, {"y", tileSize[1]}}},
                              {"tileOffset", {{"x", tileOffset[0]}, {"y", tileOffset[1]}}}});
        }
    }
    Json alphamaps = Json::array();
    if (source.contains("alphamaps"))
    {
        if (!source["alphamaps"].is_array())
            return error = "\"alphamaps\" is a list of texture references", false;
        for (const Json& reference : source["alphamaps"])
        {
            if (!IsReference(reference))
                return error = "\"alphamaps\" is a list of texture references", false;
            alphamaps.push_back(reference);
        }
    }
    database["m_Splats"] = splats;
    database["m_AlphaTextures"] = alphamaps;
    if (!ReadResolution(source, "alphamapResolution", database, "m_AlphamapResolution", error) ||
        !ReadResolution(source, "baseMapResolution", database, "m_BaseMapResolution", error))
        return false;
    fields["m_SplatDatabase"] = database;
    return true;
}
} // namespace

void BakeTerrainPatchTables(int32_t levels, const std::vector<int16_t>& samples, float heightScale,
                            std::vector<float>& errors, std::vector<float>& minMaxHeights)
{
    const int32_t side = kPatchSteps * (1 << levels) + 1;
    const int32_t count = PatchCount(levels);
    errors.assign(size_t(count), 0.0f);
    minMaxHeights.assign(size_t(count) * 2, 0.0f);
    int32_t index = 0;
    for (int32_t level = 0; level <= levels; ++level)
    {
        const int32_t perSide = 1 << (levels - level);
        const int32_t step = 1 << level;
        for (int32_t pz = 0; pz < perSide; ++pz)
            for (int32_t px = 0; px < perSide; ++px, ++index)
            {
                const int32_t x0 = px * kPatchSteps * step, z0 = pz * kPatchSteps * step;
                float lowest = kSampleRange, highest = -kSampleRange, worst = 0;
                for (int32_t x = x0; x <= x0 + kPatchSteps * step; ++x)
                    for (int32_t z = z0; z <= z0 + kPatchSteps * step; ++z)
                    {
                        const float sample = float(samples[size_t(x) * size_t(side) + size_t(z)]);
                        lowest = std::min(lowest, sample);
                        highest = std::max(highest, sample);
                        if (step == 1)
                            continue;
                        const int32_t cx =
                            std::min(x0 + (x - x0) / step * step, x0 + (kPatchSteps - 1) * step);
                        const int32_t cz =
                            std::min(z0 + (z - z0) / step * step, z0 + (kPatchSteps - 1) * step);
                        const float coarse = CoarseHeight(samples, side, cx, cz, step, x - cx, z - cz);
                        worst = std::max(worst, std::fabs(coarse - sample));
                    }
                float error = worst * heightScale / kSampleRange;
                // A patch is never more exact than the finer patches it stands for.
                if (level > 0)
                    for (int32_t c = 0; c < 4; ++c)
                    {
                        const int32_t childX = px * 2 + (c & 1), childZ = pz * 2 + (c >> 1);
                        int32_t child = childX + childZ * (perSide * 2);
                        for (int32_t l = 0; l < level - 1; ++l)
                            child += 1 << (2 * (levels - l));
                        error = std::max(error, errors[size_t(child)]);
                    }
                errors[size_t(index)] = error;
                minMaxHeights[size_t(index) * 2] = lowest / kSampleRange;
                minMaxHeights[size_t(index) * 2 + 1] = highest / kSampleRange;
            }
    }
}

bool ExpandTerrainSource(const Json& source, const std::string& sourceFolder, Json& fields,
                         std::string& error)
{
    if (!source.is_object())
        return error = "expected an object", false;
    if (fields.contains("m_Heightmap"))
        return error = "\"m_Heightmap\" comes from the terrain source and cannot be given beside it", false;
    const auto heights = source.find("heights");
    if (heights == source.end() || !heights->is_string())
        return error = "\"heights\" names a greyscale image", false;
    const auto levelsValue = source.find("levels");
    if (levelsValue == source.end() || !levelsValue->is_number_integer() || levelsValue->get<int64_t>() < 0 ||
        levelsValue->get<int64_t>() > kTerrainSourceMaxLevels)
        return error = "\"levels\" is a whole number from 0 to " + std::to_string(kTerrainSourceMaxLevels),
               false;
    const int32_t levels = levelsValue->get<int32_t>();
    float size[3] = {100, 30, 100};
    if (!ReadFloats(source, "size", size, 3) || !(size[0] > 0) || !(size[1] > 0) || !(size[2] > 0))
        return error = "\"size\" is [x, y, z], each above 0", false;

    Image decoded;
    if (!DecodeSourceImage(sourceFolder, heights->get<std::string>(), decoded, error))
        return false;
    Image grey(decoded.GetWidth(), decoded.GetHeight(), kTexFormatRGBA32);
    ImageReference::BlitImage(grey, decoded, kBlitNoScale);
    const int32_t imageWidth = grey.GetWidth(), imageHeight = grey.GetHeight();
    if (imageWidth < 1 || imageHeight < 1)
        return error = "the heights image is empty", false;
    auto pixel = [&](int32_t x, int32_t y) { return float(grey.GetRowPtr(y)[size_t(x) * 4]) / 255.0f; };

    const int32_t side = kPatchSteps * (1 << levels) + 1;
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    for (int32_t x = 0; x < side; ++x)
        for (int32_t z = 0; z < side; ++z)
        {
            // Grid corners land on the picture's corner pixels.
            const float ix = float(x) * float(imageWidth - 1) / float(side - 1);
            const float iz = float(z) * float(imageHeight - 1) / float(side - 1);
            const int32_t x0 = int32_t(ix), z0 = int32_t(iz);
            const int32_t x1 = std::min(x0 + 1, imageWidth - 1), z1 = std::min(z0 + 1, imageHeight - 1);
            const float fx = ix - float(x0), fz = iz - float(z0);
            const float value = (pixel(x0, z0) * (1 - fx) + pixel(x1, z0) * fx) * (1 - fz) +
                                (pixel(x0, z1) * (1 - fx) + pixel(x1, z1) * fx) * fz;
            samples[size_t(x) * size_t(side) + size_t(z)] = int16_t(std::lround(value * kSampleRange));
        }
    std::vector<float> errors, minMax;
    BakeTerrainPatchTables(levels, samples, size[1], errors, minMax);

    if (!ExpandSplats(source, fields, error))
        return false;
    Json heightmap = Json::object();
    Json sampleList = Json::array();
    for (int16_t s : samples)
        sampleList.push_back(s);
    heightmap["m_Heights"] = sampleList;
    heightmap["m_PrecomputedError"] = errors;
    heightmap["m_MinMaxPatchHeights"] = minMax;
    heightmap["m_Width"] = side;
    heightmap["m_Height"] = side;
    heightmap["m_Levels"] = levels;
    heightmap["m_Scale"] = {
        {"x", size[0] / float(side - 1)}, {"y", size[1]}, {"z", size[2] / float(side - 1)}};
    if (source.contains("defaultPhysicMaterial"))
    {
        if (!IsReference(source["defaultPhysicMaterial"]))
            return error = "\"defaultPhysicMaterial\" is a reference", false;
        heightmap["m_DefaultPhysicMaterial"] = source["defaultPhysicMaterial"];
    }
    fields["m_Heightmap"] = heightmap;
    return true;
}
