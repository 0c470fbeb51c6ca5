/*
 * Turns a font source into the fields of a dynamic font, and checks raw font data by opening it
 * with FreeType. ExpandFontSource validates the source, has ReadFirstFontFile load the bytes,
 * reads the name and metrics from a temporary face and only then writes, so a refused source
 * leaves the fields unchanged. CheckFontDataReadable works alone on bytes already in memory. Each
 * of the two starts and closes its own FreeType library, so no state passes between calls.
 */
#include "Tools/ContentTool/FontSource.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Core/Files/WholeFile.h"

// Entries that are not strings are passed over, and a file that reads but is empty counts as
// unusable, so the next path is tried.
bool ReadFirstFontFile(const Json& file, std::string& bytes, std::string& chosen, std::string& error)
{
    std::vector<std::string> candidates;
    if (file.is_string())
        candidates.push_back(file.get<std::string>());
    else if (file.is_array())
        for (const Json& entry : file)
            if (entry.is_string())
                candidates.push_back(entry.get<std::string>());
    // Only a regular file is read (opened without blocking: a FIFO would hold the build).
    for (const std::string& candidate : candidates)
        if (ReadWholeFile(bytes, candidate) && !bytes.empty())
        {
            chosen = candidate;
            return true;
        }
    error = "none of the font files can be read";
    for (const std::string& candidate : candidates)
        error += " '" + candidate + "'";
    return false;
}

bool CheckFontDataReadable(const std::vector<char>& data, int size, std::string& error)
{
    if (data.empty())
        return true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType cannot be started";
        return false;
    }
    FT_Face face = nullptr;
    // FreeType reads the data in place without copying it, so the buffer has to outlive the face.
    FT_Error failed = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                                         FT_Long(data.size()), 0, &face);
    // This word ends up in the message and tells a face that will not open from one that refuses
    // the size. Sizes go to FreeType in 64ths of a point, and at 72 dpi a point is a pixel: size
    // 16 is passed as 1024.
    const char* step = "open";
    if (failed == 0 && size > 0)
    {
        step = "size";
        failed = FT_Set_Char_Size(face, 0, FT_F26Dot6(std::min(size, 4096) * 64), 72, 72);
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (failed == 0)
        return true;
    error = "the font's " + std::to_string(data.size()) + " bytes of font data are not a font FreeType can " +
            step + " (FreeType error " + std::to_string(failed) + ")";
    return false;
}

bool ExpandFontSource(const Json& source, Json& fields, std::string& error)
{
    if (!source.is_object() || !source.contains("file") || !source.contains("size") ||
        !source["size"].is_number_integer())
    {
        error = "a font source needs its \"file\" (a path or a list of paths) and its integer \"size\"";
        return false;
    }
    const int size = source["size"].get<int>();
    if (size < 1 || size > 500)
    {
        error = "the font's size must be from 1 to 500";
        return false;
    }
    std::string bytes, chosen;
    if (!ReadFirstFontFile(source["file"], bytes, chosen, error))
        return false;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType cannot be started";
        return false;
    }
    // Sizing is tried only once the face is open; when opening fails, face stays null and only the
    // library is closed.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) !=
            0 ||
        FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 72, 72) != 0)
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        error = "'" + chosen + "' is not a font FreeType can read";
        return false;
    }
    // The face owns its name, so the name is copied before FT_Done_Face. The metrics are in 64ths
    // of a pixel: 1000 gives 15.625, stored as 16.
    const std::string family = face->family_name ? face->family_name : "";
    const float ascent = float(face->size->metrics.ascender) / 64.0f;
    const float lineHeight = float(face->size->metrics.height) / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    Json data = Json::array();
    // Bytes are stored as signed numbers: 0xFF becomes -1.
    for (char c : bytes)
        data.push_back(int(static_cast<signed char>(c)));
    fields["m_FontData"] = std::move(data);
    Json names = Json::array({family});
    if (source.contains("names") && source["names"].is_array())
        for (const Json& name : source["names"])
            if (name.is_string())
                names.push_back(name);
    fields["m_FontNames"] = std::move(names);
    fields["m_FontSize"] = size;
    fields["m_Ascent"] = std::round(ascent);
    fields["m_LineSpacing"] = std::round(lineHeight);
    fields["m_ConvertCase"] = -2;
    return true;
}
