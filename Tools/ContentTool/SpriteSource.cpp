/*
 * Checks a sprite's short description and expands it into the full fields, including a quad of
 * four vertices and two triangles. Everything is checked before `fields` is first written, so a
 * failure leaves it unchanged and sets only `error`. The rectangle comes from the description or
 * from the atlas lookup; positions, offset and texture transform are all derived from it, the
 * pivot and the scale.
 */
#include "Tools/ContentTool/SpriteSource.h"

#include <cmath>

namespace
{
// Needs exactly `count` finite numbers. On failure `out` may be partly filled, so callers must not
// use it then.
bool ReadNumbers(const Json& value, size_t count, float* out)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!value[i].is_number())
            return false;
        out[i] = value[i].get<float>();
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

Json Vector(float x, float y)
{
    return Json{{"x", x}, {"y", y}};
}
} // namespace

bool ExpandSpriteSource(const Json& sprite, Json& fields, std::string& error, const AtlasRectLookup& atlasRect)
{
    if (!sprite.is_object())
    {
        error = "expected {\"texture\": ..., \"rect\": [x, y, width, height], ...}";
        return false;
    }
    // Unknown members are refused so that a misspelled optional one does not silently leave its
    // default in force.
    for (auto it = sprite.begin(); it != sprite.end(); ++it)
        if (it.key() != "texture" && it.key() != "rect" && it.key() != "pivot" &&
            it.key() != "pixelsToUnits" && it.key() != "border" && it.key() != "atlasImage")
        {
            error = "unknown member \"" + it.key() + "\"";
            return false;
        }
    const auto texture = sprite.find("texture");
    if (texture == sprite.end() || !texture->is_object())
    {
        error = "\"texture\" must be a reference {\"m_FileID\": ..., \"m_PathID\": ...}";
        return false;
    }
    // The defaults, a centred pivot and no border, stay when the member is absent.
    float rect[4], pivot[2] = {0.5f, 0.5f}, border[4] = {0, 0, 0, 0};
    const auto atlasImage = sprite.find("atlasImage");
    if (atlasImage != sprite.end())
    {
        if (!atlasImage->is_string() || sprite.contains("rect"))
        {
            error = "\"atlasImage\" names one image of the texture's atlas, in place of \"rect\"";
            return false;
        }
        // An empty lookup counts as a failure. A message from the lookup is kept; the general one
        // is used only when there is none.
        if (!atlasRect || !atlasRect(*texture, atlasImage->get<std::string>(), rect, error))
        {
            if (error.empty())
                error = "the texture is no atlas of this file";
            return false;
        }
    }
    else if (!ReadNumbers(sprite.value("rect", Json()), 4, rect) || rect[2] <= 0 || rect[3] <= 0)
    {
        // A missing "rect" ends here too: it is read as null, which ReadNumbers refuses.
        error = "\"rect\" must be [x, y, width, height] with a positive width and height";
        return false;
    }
    if (sprite.contains("pivot") && !ReadNumbers(sprite["pivot"], 2, pivot))
    {
        error = "\"pivot\" must be [x, y], a fraction of the rectangle";
        return false;
    }
    if (sprite.contains("border") && !ReadNumbers(sprite["border"], 4, border))
    {
        error = "\"border\" must be four numbers";
        return false;
    }
    const Json scale = sprite.value("pixelsToUnits", Json(100.0f));
    // Written as !(x > 0) so that a NaN fails as well. The scale is a divisor below.
    if (!scale.is_number() || !(scale.get<float>() > 0))
    {
        error = "\"pixelsToUnits\" must be a positive number";
        return false;
    }
    const float p = scale.get<float>();
    const float w = rect[2], h = rect[3];
    // The pivot in texture pixels; the quad's corners are placed around it in world units.
    const float pivotX = rect[0] + pivot[0] * w, pivotY = rect[1] + pivot[1] * h;
    // For rect [10, 20, 100, 50], a centred pivot and scale 100, the pivot is at (60, 45), left
    // and right are -0.5 and 0.5, bottom and top -0.25 and 0.25.
    const float left = (rect[0] - pivotX) / p, right = (rect[0] + w - pivotX) / p;
    const float bottom = (rect[1] - pivotY) / p, top = (rect[1] + h - pivotY) / p;
    const Json rectJson = {{"x", rect[0]}, {"y", rect[1]}, {"width", w}, {"height", h}};
    fields["m_Rect"] = rectJson;
    // The distance from the rectangle's centre to the pivot, in pixels: (0, 0) for a centred
    // pivot, (-50, -25) for pivot [0, 0] in a rectangle of 100 by 50.
    fields["m_Offset"] = Vector((pivot[0] - 0.5f) * w, (pivot[1] - 0.5f) * h);
    fields["m_Border"] = {{"x", border[0]}, {"y", border[1]}, {"z", border[2]}, {"w", border[3]}};
    fields["m_PixelsToUnits"] = p;
    Json vertices = Json::array();
    for (const auto& [x, y] :
         {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, std::pair{right, bottom}})
        vertices.push_back({{"pos", {{"x", x}, {"y", y}, {"z", 0.0f}}}});
    Json& rd = fields["m_RD"];
    // Existing render data keeps the members that are not set below.
    if (!rd.is_object())
        rd = Json::object();
    rd["texture"] = *texture;
    rd["vertices"] = vertices;
    // The indices rely on the vertex order above: top left, top right, bottom left, bottom right.
    // Both triangles share the edge 1-2 and run the same way round.
    rd["indices"] = Json::array({0, 1, 2, 2, 1, 3});
    rd["textureRect"] = rectJson;
    rd["textureRectOffset"] = Vector(0, 0);
    rd["settingsRaw"] = 0x80;
    // Leads from a position back to texture pixels, position * p + pivot: with the numbers above,
    // -0.5 * 100 + 60 = 10, the rectangle's left edge.
    rd["uvTransform"] = {{"x", p}, {"y", pivotX}, {"z", p}, {"w", pivotY}};
    return true;
}
