#include "Runtime/iOS/SystemFontFaceTable.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Classes/UI/VantuViewController.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
struct FontRow
{
    const char* file;
    int32_t face;
    const char* family;
    const char* style;
    int32_t styleFlags;
    int32_t faceFlags;
};

// Rows that every band lists alike.
const FontRow kCommonRows[] = {
    {"Fallback", 0, ".PhoneFallback", "Regular", 0, 0x819},
    {"LastResort", 0, ".LastResort", "Regular", 0, 0x819},
};

#define COURIER_ROWS(file)                                                                                   \
    {file, 0, "Courier", "Regular", 0, 0x819}, {file, 1, "Courier", "Bold", 2, 0x819},                       \
        {file, 2, "Courier", "Oblique", 1, 0x819}, {file, 3, "Courier", "Bold Oblique", 3, 0x819}

#define ACADEMY_ROW(file) {file, 0, "Academy Engraved LET", "Plain", 0, 0x819}

// Faces 0 to 11 of the Helvetica Neue collection as the 7.x and later systems carry it.
#define HELVETICA_NEUE_ROWS                                                                                  \
    {"_H_HelveticaNeue", 0, "Helvetica Neue", "Regular", 0, 0x859},                                         \
        {"_H_HelveticaNeue", 1, "Helvetica Neue", "Italic", 1, 0x859},                                      \
        {"_H_HelveticaNeue", 2, "Helvetica Neue", "Bold", 2, 0x859},                                        \
        {"_H_HelveticaNeue", 3, "Helvetica Neue", "Bold Italic", 3, 0x859},                                 \
        {"_H_HelveticaNeue", 4, ".Helvetica NeueUI", "Regular", 0, 0x859},                                  \
        {"_H_HelveticaNeue", 5, ".Helvetica NeueUI", "Bold", 2, 0x859},                                     \
        {"_H_HelveticaNeue", 6, ".Helvetica NeueUI", "Italic", 1, 0x859},                                   \
        {"_H_HelveticaNeue", 7, ".Helvetica NeueUI", "Bold Italic", 3, 0x859},                              \
        {"_H_HelveticaNeue", 8, ".Helvetica Neue ATV", "Regular", 0, 0x859},                                \
        {"_H_HelveticaNeue", 9, "Helvetica Neue", "Medium", 0, 0x859},                                      \
        {"_H_HelveticaNeue", 10, "Helvetica Neue", "Medium Italic", 0, 0x859},                              \
        {"_H_HelveticaNeue", 11, ".Helvetica Neue Interface", "Bold", 2, 0x859}

#define HELVETICA_NEUE_LIGHTS_FIRST_ROWS                                                                     \
    {"_H_HelveticaNeueLights", 0, "Helvetica Neue", "Light", 0, 0x859},                                     \
        {"_H_HelveticaNeueLights", 1, "Helvetica Neue", "Light Italic", 1, 0x859},                          \
        {"_H_HelveticaNeueLights", 2, ".Helvetica Neue Interface", "Light", 0, 0x859},                      \
        {"_H_HelveticaNeueLights", 3, "Helvetica Neue", "UltraLight", 0, 0x859},                            \
        {"_H_HelveticaNeueLights", 4, "Helvetica Neue", "UltraLight Italic", 1, 0x859}

#define KEYCAPS_ROWS(flags)                                                                                  \
    {"Keycaps", 0, ".Keycaps", "Keys", flags, 0x859}, {"Keycaps", 1, ".Keycaps", "Popups", flags, 0x859},    \
        {"Keycaps", 2, ".Keycaps", "Light", flags, 0x859}, {"Keycaps", 3, ".Keycaps", "Thin", flags, 0x859}

const FontRow kRows42[] = {
    COURIER_ROWS("_H_Courier"),
    ACADEMY_ROW("_PO_AcademyEngraved"),
    {"AppleColorEmoji", 0, "Apple Color Emoji", "Regular", 0, 0x819},
};

const FontRow kRows50[] = {
    COURIER_ROWS("_UH_Courier"),
    ACADEMY_ROW("AcademyEngraved"),
    {"AppleColorEmoji", 0, "Apple Color Emoji", "Regular", 0, 0x839},
};

const FontRow kRows60[] = {
    COURIER_ROWS("_H_Courier"),
    ACADEMY_ROW("AcademyEngraved"),
    {"AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 0x839},
};

const FontRow kRows70[] = {
    COURIER_ROWS("_H_Courier"),
    ACADEMY_ROW("AcademyEngraved"),
    {"AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 0x839},
    HELVETICA_NEUE_ROWS,
    HELVETICA_NEUE_LIGHTS_FIRST_ROWS,
    {"_H_HelveticaNeueLights", 5, "Helvetica Neue", "Thin", 0, 0x859},
    {"_H_HelveticaNeueLights", 6, ".Helvetica Neue Interface", "Thin", 0, 0x859},
    {"_H_HelveticaNeueLights", 7, "Helvetica Neue", "Thin Italic", 0, 0x859},
    KEYCAPS_ROWS(2),
};

const FontRow kRows80[] = {
    COURIER_ROWS("_H_Courier"),
    ACADEMY_ROW("AcademyEngraved"),
    {"AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 0x839},
    HELVETICA_NEUE_ROWS,
    {"_H_HelveticaNeue", 12, ".Helvetica Neue Interface", "Bold Italic", 3, 0x859},
    HELVETICA_NEUE_LIGHTS_FIRST_ROWS,
    {"_H_HelveticaNeueLights", 5, ".Helvetica Neue Interface", "UltraLight", 0, 0x859},
    {"_H_HelveticaNeueLights", 6, "Helvetica Neue", "Thin", 0, 0x859},
    {"_H_HelveticaNeueLights", 7, ".Helvetica Neue Interface", "Thin", 0, 0x859},
    {"_H_HelveticaNeueLights", 8, "Helvetica Neue", "Thin Italic", 0, 0x859},
    KEYCAPS_ROWS(0),
};

template <size_t N>
void Insert(SystemFontFaceTable& table, const FontRow (&rows)[N])
{
    for (const FontRow& row : rows)
        table[row.file][row.face] = SystemFontFaceInfo{row.family, row.style, row.styleFlags, row.faceFlags};
}

std::string& FontFolderSetting()
{
    static std::string folder = "/usr/share/fonts/truetype/dejavu";
    return folder;
}

bool HasFontExtension(const std::string& name, std::string* baseName)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    if (extension != "ttf" && extension != "ttc" && extension != "otf" && extension != "dfont")
        return false;
    if (baseName)
    {
        const size_t slash = name.rfind('/');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        *baseName = name.substr(start, dot - start);
    }
    return true;
}
} // namespace

void FillSystemFontFaceTableFor(SystemFontFaceTable& table, bool atLeast42, bool atLeast50, bool atLeast60,
                                bool atLeast70, bool atLeast80)
{
    if (!table.empty())
        return;
    if (atLeast42 && !atLeast50)
        Insert(table, kRows42);
    else if (atLeast50 && !atLeast60)
        Insert(table, kRows50);
    else if (atLeast60 && !atLeast70)
        Insert(table, kRows60);
    else if (atLeast70 && !atLeast80)
        Insert(table, kRows70);
    else if (atLeast80)
        Insert(table, kRows80);
    else
        return;
    Insert(table, kCommonRows);
}

void FillSystemFontFaceTable(SystemFontFaceTable& table)
{
    FillSystemFontFaceTableFor(table, ios42OrLater, ios50OrLater, ios60OrLater, ios70OrLater, ios80OrLater);
}

const std::string& GetSystemFontFolder()
{
    return FontFolderSetting();
}

void SetSystemFontFolder(const std::string& folder)
{
    FontFolderSetting() = folder;
}

bool GetSystemFontFileFaces(SystemFontFaceTable& table, const std::string& path, std::vector<SystemFontFace>& faces)
{
    faces.clear();
    std::string baseName;
    if (!HasFontExtension(path, &baseName))
        return false;
    FillSystemFontFaceTable(table);
    const auto listed = table.find(baseName);
    if (listed != table.end())
    {
        for (const auto& face : listed->second)
            faces.push_back(SystemFontFace{face.first, face.second.familyName, face.second.styleName,
                                           face.second.styleFlags, face.second.faceFlags});
        return true;
    }

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        ErrorString("Failed to initialize FreeType");
        return false;
    }
    FT_Long faceCount = 1;
    for (FT_Long index = 0; index < faceCount; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0)
        {
            ErrorString(("Failed to load font face " + std::to_string(index) + " of '" + path + "'").c_str());
            break;
        }
        if (index == 0)
            faceCount = face->num_faces;
        faces.push_back(SystemFontFace{static_cast<int32_t>(index), face->family_name ? face->family_name : "",
                                       face->style_name ? face->style_name : "",
                                       static_cast<int32_t>(face->style_flags & 0xFFFF),
                                       static_cast<int32_t>(face->face_flags)});
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return !faces.empty();
}

std::vector<std::string> ListSystemFontFiles()
{
    std::vector<std::string> files;
    DIR* folder = opendir(GetSystemFontFolder().c_str());
    if (!folder)
        return files;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (HasFontExtension(name, nullptr))
            files.push_back(GetSystemFontFolder() + "/" + name);
    }
    closedir(folder);
    std::sort(files.begin(), files.end());
    return files;
}
