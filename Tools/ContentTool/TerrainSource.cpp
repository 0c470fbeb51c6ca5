/*
 * Turns the "terrain" object of a content source into serialized terrain fields: a heightmap, plus
 * splat and detail databases where the source asks for them. ExpandTerrainSource drives the work:
 * it decodes the heights picture, resamples it onto a square grid of 16-bit samples, bakes
 * per-patch tables from that grid and then runs the splat, detail and tree steps. The tree step
 * reads the same grid, so the samples must be finished before it. The small readers share one
 * convention: a missing key counts as success and keeps the default the caller put in the output.
 */
#include "Tools/ContentTool/TerrainSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Shaders/Textures/Image.h"
#include "Tools/ContentTool/TextureSource.h"

namespace
{
// Cells along one side of a patch at every level. A coarser patch has the same 16 x 16 cells and
// only spaces them wider, so at level 2 it covers 64 x 64 fine cells.
constexpr int32_t kPatchSteps = 16;
// The sample value that stands for the full height. It fits an int16_t, and the bake, the
// resampling and the tree heights all divide or multiply by it, so they must keep using the same
// number.
constexpr float kSampleRange = 32766.0f;

// Patches of all levels together. Level l has 2^(levels - l) patches a side, so levels = 2 gives
// 16 + 4 + 1 = 21, and levels = 0 gives the single patch.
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
    // Each triangle is a plane through three of the corners: h00, h10, h11 where fx > fz,
    // otherwise h00, h01, h11. On the diagonal both formulas give h00 + fx * (h11 - h00), so the
    // surface has no step there. The caller must keep cx + step and cz + step inside the grid.
    if (fx > fz)
        return h00 + fx * (h10 - h00) + fz * (h11 - h10);
    return h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

// Reads an array of exactly count numbers. With the key absent, out keeps the caller's default and
// the result is true, so a caller that requires the key has to test for it itself. On false some
// entries of out may already be overwritten.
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
        // Tested after narrowing to float: a number that is finite in the JSON, such as 1e300, is
        // not finite as a float and is refused here.
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// Accepts an object with these two integer members and no others. The contains tests come before
// the indexing because operator[] on a const Json needs the key to exist.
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
    // The range is tested on the 64-bit value, before it is narrowed to int32_t, so 4294967297 is
    // refused instead of wrapping to 1. In the return below, the comma operator sets the message
    // first and then yields false.
    if (!found->is_number_integer() || found->get<int64_t>() < 1 || found->get<int64_t>() > 4096)
        return error = std::string("\"") + key + "\" is a whole number from 1 to 4096", false;
    splatDatabase[field] = found->get<int32_t>();
    return true;
}

// Does nothing unless one of the four splat keys is present. The database is built in a local
// object and stored in fields at the end, so a refused layer leaves fields as it was. Once any key
// is given, both lists are written, empty if need be, while a resolution is written only if it was
// given.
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
            // Declared inside the loop so that each layer starts from the defaults again and does
            // not inherit the previous layer's tiling.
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
            // The source gives [x, z] pairs, but the fields are named x and y, so the z value goes
            // into y. A layer without a normal map gets a reference with both ids 0.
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

Json ColorJson(const float* c)
{
    return {{"r", c[0]}, {"g", c[1]}, {"b", c[2]}, {"a", c[3]}};
}

// A colour given as [r, g, b, a] of 0..1 (default `fallback`); false when malformed.
bool ReadColor(const Json& source, const char* key, float* out)
{
    if (!ReadFloats(source, key, out, 4))
        return false;
    // These bounds are applied to the default as well when the key is absent, so a caller's
    // default has to lie within 0..1 too.
    for (int i = 0; i < 4; ++i)
        if (out[i] < 0 || out[i] > 1)
            return false;
    return true;
}

bool ReadNumber(const Json& source, const char* key, float& out, float low, float high)
{
    const auto found = source.find(key);
    if (found == source.end())
        return true;
    if (!found->is_number())
        return false;
    // The value is stored before the range is checked, so after a false result out can hold the
    // refused number. The callers stop at once in that case.
    out = found->get<float>();
    return std::isfinite(out) && out >= low && out <= high;
}

bool ReadWhole(const Json& source, const char* key, int32_t& out, int32_t low, int32_t high)
{
    const auto found = source.find(key);
    if (found == source.end())
        return true;
    // Both bounds are inclusive. A number written as 2.0 is a floating-point value to the parser
    // and is refused, and out is left alone unless the value passes.
    if (!found->is_number_integer() || found->get<int64_t>() < low || found->get<int64_t>() > high)
        return false;
    out = found->get<int32_t>();
    return true;
}

// Gives the one object that the detail step and the tree step both write to. An object already in
// fields is kept, so members set by the other step or given beside the source survive unless they
// are overwritten; a value of another type is replaced by an empty object.
Json& DetailDatabaseFields(Json& fields)
{
    if (!fields.contains("m_DetailDatabase") || !fields["m_DetailDatabase"].is_object())
        fields["m_DetailDatabase"] = Json::object();
    return fields["m_DetailDatabase"];
}

// "details": the grid size, the wind settings and one prototype per layer with its counts
// picture, laid into "m_DetailDatabase" (patches hold only the layers with objects there).
bool ExpandDetails(const Json& source, const std::string& sourceFolder, Json& fields, std::string& error)
{
    const auto found = source.find("details");
    if (found == source.end())
        return true;
    const Json& details = *found;
    if (!details.is_object())
        return error = "\"details\" is an object", false;
    int32_t resolution = 64, samples = 8;
    if (!ReadWhole(details, "resolution", resolution, 1, 4096))
        return error = "the detail \"resolution\" is a whole number from 1 to 4096", false;
    if (!ReadWhole(details, "patchSamples", samples, 1, 128))
        return error = "the detail \"patchSamples\" is a whole number from 1 to 128", false;
    if (resolution % samples != 0)
        return error = "the detail \"resolution\" is a multiple of \"patchSamples\"", false;
    // Exact because of the divisibility test above: resolution 64 with 8 samples gives 8 patches a
    // side. With a remainder, the last cells of each row would belong to no patch.
    const int32_t patchCount = resolution / samples;
    const auto layers = details.find("layers");
    if (layers == details.end() || !layers->is_array() || layers->size() > 255)
        return error = "\"details\" has a list of at most 255 \"layers\"", false;

    Json prototypes = Json::array();
    // counts[layer][cell], the cell (x, z) at z x resolution + x.
    std::vector<std::vector<uint8_t>> counts;
    for (const Json& layer : *layers)
    {
        if (!layer.is_object())
            return error = "a detail layer is an object", false;
        const bool hasTexture = layer.contains("texture"), hasPrefab = layer.contains("prototype");
        // Equal flags mean that both or neither were given, and both cases are refused.
        if (hasTexture == hasPrefab)
            return error = "a detail layer names either a \"texture\" or a \"prototype\" game object", false;
        const Json& reference = hasTexture ? layer["texture"] : layer["prototype"];
        if (!IsReference(reference))
            return error = "a detail layer's texture or prototype is {\"m_FileID\", \"m_PathID\"}", false;
        int32_t mode = 2;
        if (!ReadWhole(layer, "renderMode", mode, 0, 2))
            return error = "a detail layer's \"renderMode\" is 0 (billboard), 1 (vertex lit) or 2 (grass)", false;
        float width[2] = {1, 2}, height[2] = {1, 2};
        // A minimum equal to the maximum is accepted and gives a fixed width. The order of the
        // tests matters, since the array holds usable numbers only after ReadFloats succeeds.
        if (!ReadFloats(layer, "width", width, 2) || !(width[0] > 0) || width[1] < width[0])
            return error = "a detail layer's \"width\" is [min, max], above 0", false;
        if (!ReadFloats(layer, "height", height, 2) || !(height[0] > 0) || height[1] < height[0])
            return error = "a detail layer's \"height\" is [min, max], above 0", false;
        float healthy[4] = {67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1};
        float dry[4] = {205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1};
        if (!ReadColor(layer, "healthyColor", healthy) || !ReadColor(layer, "dryColor", dry))
            return error = "a detail layer's colours are [r, g, b, a], each 0 to 1", false;
        float noiseSpread = 10, bendFactor = 1;
        if (!ReadNumber(layer, "noiseSpread", noiseSpread, 0, 1e6f) ||
            !ReadNumber(layer, "bendFactor", bendFactor, 0, 1e6f))
            return error = "a detail layer's \"noiseSpread\" and \"bendFactor\" are numbers of 0 or more", false;
        int32_t maxCount = 16;
        // The upper limit of 255 keeps the scaled count below within the uint8_t cells.
        if (!ReadWhole(layer, "maxCount", maxCount, 0, 255))
            return error = "a detail layer's \"maxCount\" is a whole number from 0 to 255", false;
        const auto picture = layer.find("counts");
        if (picture == layer.end() || !picture->is_string())
            return error = "a detail layer's \"counts\" names an image", false;
        Image decoded;
        if (!DecodeSourceImage(sourceFolder, picture->get<std::string>(), decoded, error))
            return false;
        // Copied into RGBA32 whatever format the decoder produced, so that red is the first of
        // four bytes in every pixel read below.
        Image grey(decoded.GetWidth(), decoded.GetHeight(), kTexFormatRGBA32);
        ImageReference::BlitImage(grey, decoded, kBlitNoScale);
        const int32_t w = grey.GetWidth(), h = grey.GetHeight();
        if (w < 1 || h < 1)
            return error = "a detail layer's counts image is empty", false;
        // Each cell takes the pixel under its centre: red 255 is maxCount objects.
        std::vector<uint8_t> cells(size_t(resolution) * size_t(resolution));
        for (int32_t z = 0; z < resolution; ++z)
            for (int32_t x = 0; x < resolution; ++x)
            {
                // With 64 cells over a picture 128 pixels wide, cell 0 reads pixel int(0.5 * 128 /
                // 64) = 1 and cell 63 reads pixel 127. The min keeps float rounding from stepping
                // past the last column.
                const int32_t ix = std::min(w - 1, int32_t((float(x) + 0.5f) * float(w) / float(resolution)));
                const int32_t iz = std::min(h - 1, int32_t((float(z) + 0.5f) * float(h) / float(resolution)));
                const float value = float(grey.GetRowPtr(iz)[size_t(ix) * 4]) / 255.0f;
                // Rounded to the nearest count: with maxCount 16, red 7 gives 0.44 and so no
                // object, while red 8 gives 0.502 and so one. The cells run along x first, unlike
                // the height samples, which run along z first.
                cells[size_t(z) * size_t(resolution) + size_t(x)] = uint8_t(std::lround(value * float(maxCount)));
            }
        counts.push_back(std::move(cells));
        const Json none = {{"m_FileID", 0}, {"m_PathID", 0}};
        prototypes.push_back({{"prototype", hasPrefab ? reference : none},
                              {"prototypeTexture", hasTexture ? reference : none},
                              {"minWidth", width[0]},
                              {"maxWidth", width[1]},
                              {"minHeight", height[0]},
                              {"maxHeight", height[1]},
                              {"noiseSpread", noiseSpread},
                              {"bendFactor", bendFactor},
                              {"healthyColor", ColorJson(healthy)},
                              {"dryColor", ColorJson(dry)},
                              {"lightmapFactor", 1.0f},
                              {"renderMode", mode},
                              {"usePrototypeMesh", hasPrefab ? 1 : 0}});
    }

    Json patches = Json::array();
    // Patches are stored row by row, patch (px, py) at py * patchCount + px.
    for (int32_t py = 0; py < patchCount; ++py)
        for (int32_t px = 0; px < patchCount; ++px)
        {
            Json indices = Json::array(), objects = Json::array();
            for (size_t layer = 0; layer < counts.size(); ++layer)
            {
                std::vector<uint8_t> cells;
                bool any = false;
                for (int32_t cy = 0; cy < samples; ++cy)
                    for (int32_t cx = 0; cx < samples; ++cx)
                    {
                        // Maps a cell of a patch to the whole grid. With resolution 64 and 8
                        // samples, cell (3, 4) of patch (1, 2) is at (2 * 8 + 4) * 64 + (1 * 8 +
                        // 3) = 1291.
                        const size_t cell = size_t(py * samples + cy) * size_t(resolution) + size_t(px * samples + cx);
                        cells.push_back(counts[layer][cell]);
                        any = any || counts[layer][cell] != 0;
                    }
                if (!any)
                    continue;
                // The two lists run in step: each listed layer owns the next samples * samples
                // counts. With 8 samples and objects only in layers 0 and 2, layerIndices is [0,
                // 2] and numberOfObjects has 128 entries, the first 64 for layer 0. Pushing an
                // index without its full block, zeros included, would shift the layers after it.
                indices.push_back(int32_t(layer));
                for (uint8_t c : cells)
                    objects.push_back(int32_t(c));
            }
            // A patch with no objects is pushed too, with empty lists, because a patch is known
            // only by its place in the array. The bounds are written as zero.
            patches.push_back({{"bounds",
                                {{"m_Center", {{"x", 0.0f}, {"y", 0.0f}, {"z", 0.0f}}},
                                 {"m_Extent", {{"x", 0.0f}, {"y", 0.0f}, {"z", 0.0f}}}}},
                               {"layerIndices", indices},
                               {"numberOfObjects", objects}});
        }

    Json& database = DetailDatabaseFields(fields);
    database["m_Patches"] = patches;
    database["m_DetailPrototypes"] = prototypes;
    database["m_PatchCount"] = patchCount;
    database["m_PatchSamples"] = samples;
    float tint[4] = {0.7f, 0.6f, 0.5f, 0};
    if (!ReadColor(details, "wavingGrassTint", tint))
        return error = "\"wavingGrassTint\" is [r, g, b, a], each 0 to 1", false;
    database["WavingGrassTint"] = ColorJson(tint);
    for (const auto& [key, field] : {std::pair<const char*, const char*>{"wavingGrassStrength", "m_WavingGrassStrength"},
                                     {"wavingGrassAmount", "m_WavingGrassAmount"},
                                     {"wavingGrassSpeed", "m_WavingGrassSpeed"}})
    {
        // Set anew on each pass, so a missing wind number gets 0.5 and not the value read for the
        // key before it.
        float value = 0.5f;
        if (!ReadNumber(details, key, value, 0, 1e6f))
            return error = std::string("\"") + key + "\" is a number of 0 or more", false;
        database[field] = value;
    }
    return true;
}

// Packs a colour into 32 bits with red in the lowest byte and alpha in the highest: {1, 0.5, 0, 1}
// becomes 0xFF0080FF. The components must lie in 0..1, as ReadColor ensures, or their bits would
// run into the neighbouring bytes.
uint32_t ColorWord(const float* c)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= uint32_t(std::lround(c[i] * 255.0f)) << (8 * i);
    return word;
}

// "trees": the prototypes (a prefab each) and the instances, positions as fractions of the
// terrain size (given as [x, z], a tree stands on the ground: y is the grid's height there),
// laid into "m_DetailDatabase".
bool ExpandTrees(const Json& source, const std::vector<int16_t>& samples, int32_t side, Json& fields,
                 std::string& error)
{
    const auto found = source.find("trees");
    if (found == source.end())
        return true;
    const Json& trees = *found;
    if (!trees.is_object() || !trees.contains("prototypes") || !trees["prototypes"].is_array())
        return error = "\"trees\" has a list of \"prototypes\"", false;
    Json prototypes = Json::array();
    for (const Json& prototype : trees["prototypes"])
    {
        if (!prototype.is_object() || !prototype.contains("prefab") || !IsReference(prototype["prefab"]))
            return error = "a tree prototype names its \"prefab\" as {\"m_FileID\", \"m_PathID\"}", false;
        float bendFactor = 1;
        if (!ReadNumber(prototype, "bendFactor", bendFactor, 0, 1e6f))
            return error = "a tree prototype's \"bendFactor\" is a number of 0 or more", false;
        prototypes.push_back({{"prefab", prototype["prefab"]}, {"bendFactor", bendFactor}});
    }
    Json instances = Json::array();
    if (trees.contains("instances"))
    {
        if (!trees["instances"].is_array())
            return error = "\"trees\" \"instances\" is a list", false;
        for (const Json& tree : trees["instances"])
        {
            if (!tree.is_object())
                return error = "a tree instance is an object", false;
            int32_t index = 0;
            if (!ReadWhole(tree, "prototype", index, 0, int32_t(prototypes.size()) - 1))
                return error = "a tree instance's \"prototype\" is an index into the tree prototypes", false;
            float position[3] = {0, 0, 0};
            const char* const wrongPosition =
                "a tree instance's \"position\" is [x, y, z] or [x, z], fractions of the terrain size";
            const auto given = tree.find("position");
            // The number of entries selects the form: two put the tree on the ground, and anything
            // else must be a full [x, y, z].
            const bool onGround = given != tree.end() && given->is_array() && given->size() == 2;
            float xz[2] = {0, 0};
            // ReadFloats accepts a missing key, so the missing position has to be refused
            // separately here; otherwise such a tree would land at the origin.
            if (onGround ? !ReadFloats(tree, "position", xz, 2) : !ReadFloats(tree, "position", position, 3) ||
                                                                     given == tree.end())
                return error = wrongPosition, false;
            if (onGround)
            {
                position[0] = xz[0];
                position[2] = xz[1];
            }
            // Must come before the ground lookup, which turns x and z into grid indices and relies
            // on them being within 0..1.
            for (float p : position)
                if (p < 0 || p > 1)
                    return error = wrongPosition, false;
            if (onGround)
            {
                // Bilinear between the four samples around the point (sample (x, z) at x x side + z).
                const float fx = position[0] * float(side - 1), fz = position[2] * float(side - 1);
                // Holding the cell at side - 2 lets a tree on the far edge use the last cell. With
                // side 65 and position 1, fx is 64, x0 becomes 63 and tx is 1, which yields
                // exactly sample 64.
                const int32_t x0 = std::min(int32_t(fx), side - 2 < 0 ? 0 : side - 2);
                const int32_t z0 = std::min(int32_t(fz), side - 2 < 0 ? 0 : side - 2);
                const int32_t x1 = std::min(x0 + 1, side - 1), z1 = std::min(z0 + 1, side - 1);
                auto at = [&](int32_t x, int32_t z) { return float(samples[size_t(x) * size_t(side) + size_t(z)]); };
                const float tx = fx - float(x0), tz = fz - float(z0);
                const float value = (at(x0, z0) * (1 - tx) + at(x1, z0) * tx) * (1 - tz) +
                                    (at(x0, z1) * (1 - tx) + at(x1, z1) * tx) * tz;
                // Turns the sample into a fraction of the terrain height, the same unit as a y
                // given in the source: 16383 becomes 0.5.
                position[1] = value / kSampleRange;
            }
            float width = 1, height = 1;
            if (!ReadNumber(tree, "widthScale", width, 0, 1e6f) || !ReadNumber(tree, "heightScale", height, 0, 1e6f))
                return error = "a tree instance's scales are numbers of 0 or more", false;
            float color[4] = {1, 1, 1, 1}, lightmap[4] = {1, 1, 1, 1};
            if (!ReadColor(tree, "color", color) || !ReadColor(tree, "lightmapColor", lightmap))
                return error = "a tree instance's colours are [r, g, b, a], each 0 to 1", false;
            instances.push_back({{"position", {{"x", position[0]}, {"y", position[1]}, {"z", position[2]}}},
                                 {"widthScale", width},
                                 {"heightScale", height},
                                 {"color", {{"rgba", ColorWord(color)}}},
                                 {"lightmapColor", {{"rgba", ColorWord(lightmap)}}},
                                 {"index", index}});
        }
    }
    Json& database = DetailDatabaseFields(fields);
    database["m_TreePrototypes"] = prototypes;
    database["m_TreeInstances"] = instances;
    return true;
}
} // namespace

// Fills both tables in one running index, finest level first and rows of x within each level. That
// order is part of the result, and the bake depends on it itself, because a patch looks up the
// errors of its four children, which must have been computed before. The samples must cover the
// whole side * side grid.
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
        // For levels = 2 the passes have 4, 2 and 1 patches a side with steps of 1, 2 and 4
        // samples, so each pass covers the whole grid.
        const int32_t perSide = 1 << (levels - level);
        const int32_t step = 1 << level;
        for (int32_t pz = 0; pz < perSide; ++pz)
            for (int32_t px = 0; px < perSide; ++px, ++index)
            {
                const int32_t x0 = px * kPatchSteps * step, z0 = pz * kPatchSteps * step;
                float lowest = kSampleRange, highest = -kSampleRange, worst = 0;
                // Both ends are included, so the samples on a shared edge count towards the
                // patches on either side of it.
                for (int32_t x = x0; x <= x0 + kPatchSteps * step; ++x)
                    for (int32_t z = z0; z <= z0 + kPatchSteps * step; ++z)
                    {
                        const float sample = float(samples[size_t(x) * size_t(side) + size_t(z)]);
                        lowest = std::min(lowest, sample);
                        highest = std::max(highest, sample);
                        // At level 0 every sample is a corner of the patch surface, so there is no
                        // difference to measure; only the height range is needed.
                        if (step == 1)
                            continue;
                        // Rounds down to the corner of the coarse cell that holds the sample. With
                        // step 2 and x0 = 0, x = 5 gives cx = 4 and an offset of 1. The far edge,
                        // x = 32, would open a cell beyond the patch, so it is held at cx = 30
                        // with an offset of 2, the end of the last cell.
                        const int32_t cx =
                            std::min(x0 + (x - x0) / step * step, x0 + (kPatchSteps - 1) * step);
                        const int32_t cz =
                            std::min(z0 + (z - z0) / step * step, z0 + (kPatchSteps - 1) * step);
                        const float coarse = CoarseHeight(samples, side, cx, cz, step, x - cx, z - cz);
                        worst = std::max(worst, std::fabs(coarse - sample));
                    }
                // From sample units to world units: a worst difference of 16383 with a height
                // scale of 30 is an error of 15.
                float error = worst * heightScale / kSampleRange;
                // A patch is never more exact than the finer patches it stands for.
                if (level > 0)
                    for (int32_t c = 0; c < 4; ++c)
                    {
                        // The bits of c pick the child: bit 0 moves it along x, bit 1 along z. The
                        // finer level has twice as many patches a side, hence the row length of
                        // perSide * 2.
                        const int32_t childX = px * 2 + (c & 1), childZ = pz * 2 + (c >> 1);
                        int32_t child = childX + childZ * (perSide * 2);
                        // Skips the patches of all levels finer than the children's. With levels =
                        // 2, the top patch skips the 16 patches of level 0 and finds its children
                        // at 16 to 19; for level 1 nothing is skipped.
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

// Validates and builds everything from one source object. The splat, detail and tree steps write
// into fields as they finish and the heightmap is stored last, so after a false result fields may
// be partly filled and should not be used.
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
    // The limit also bounds the shift and the grid allocation below, so it has to be checked
    // before levels is used.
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
    // Red of one pixel as 0..1. Row 0 of the image is z = 0, and the callers must keep x and y
    // inside the picture.
    auto pixel = [&](int32_t x, int32_t y) { return float(grey.GetRowPtr(y)[size_t(x) * 4]) / 255.0f; };

    // Cells plus one, since the samples sit on the cell corners: levels = 2 gives 16 * 4 + 1 = 65.
    const int32_t side = kPatchSteps * (1 << levels) + 1;
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    for (int32_t x = 0; x < side; ++x)
        for (int32_t z = 0; z < side; ++z)
        {
            // Grid corners land on the picture's corner pixels.
            const float ix = float(x) * float(imageWidth - 1) / float(side - 1);
            const float iz = float(z) * float(imageHeight - 1) / float(side - 1);
            const int32_t x0 = int32_t(ix), z0 = int32_t(iz);
            // On the last column x0 is already imageWidth - 1, so x1 is held there instead of
            // reading past the row; fx is 0 at that point. A picture one pixel wide works the same
            // way, with x0 = x1 = 0 throughout.
            const int32_t x1 = std::min(x0 + 1, imageWidth - 1), z1 = std::min(z0 + 1, imageHeight - 1);
            const float fx = ix - float(x0), fz = iz - float(z0);
            const float value = (pixel(x0, z0) * (1 - fx) + pixel(x1, z0) * fx) * (1 - fz) +
                                (pixel(x0, z1) * (1 - fx) + pixel(x1, z1) * fx) * fz;
            // Stored with z running fastest, the order the bake, the tree lookup and m_Heights
            // share. White gives 32766 and black 0.
            samples[size_t(x) * size_t(side) + size_t(z)] = int16_t(std::lround(value * kSampleRange));
        }
    std::vector<float> errors, minMax;
    BakeTerrainPatchTables(levels, samples, size[1], errors, minMax);

    if (!ExpandSplats(source, fields, error) || !ExpandDetails(source, sourceFolder, fields, error) ||
        !ExpandTrees(source, samples, side, fields, error))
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
    // x and z are the distance between neighbouring samples, while y is the full height: a size of
    // [100, 30, 100] with side 65 gives 1.5625, 30, 1.5625.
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
