/*
 * Answers which faces a system font file holds, from compiled-in rows where the file is listed and
 * from FreeType otherwise. The rows of one version band are copied into a map keyed by base name,
 * and a map that already has entries is not filled again. The folder setting feeds both the
 * directory listing and the services handed to the font code, which keep a map of their own,
 * separate from those that callers pass in.
 */
#include "Runtime/iOS/SystemFontFaceTable.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Classes/UI/VantuViewController.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Text/FontEngine.h"

namespace
{
struct FontFace
{
    const char* family;
    const char* style;
    int32_t styleFlags;
    int32_t faceFlags;
};

// A face's index is its position in the array, so reordering the rows changes the indices that
// callers see.
struct FontFile
{
    const char* file;
    const FontFace* faces; // face 0 first
    int32_t faceCount;
};

#include "Runtime/iOS/SystemFontFaceRows.inc"

template <size_t N> void Insert(SystemFontFaceTable& table, const FontFile (&files)[N])
{
    for (const FontFile& file : files)
    {
        std::map<int32_t, SystemFontFaceInfo>& faces = table[file.file];
        for (int32_t index = 0; index < file.faceCount; ++index)
        {
            const FontFace& face = file.faces[index];
            faces[index] = SystemFontFaceInfo{face.family, face.style, face.styleFlags, face.faceFlags};
        }
    }
}

std::string& FontFolderSetting()
{
    static std::string folder = "/usr/share/fonts/truetype/dejavu";
    return folder;
}

// baseName may be null when just the check is wanted, and it is left alone when the answer is
// false. For /fonts/Sample.TTF the extension compares as ttf and the base name is Sample, case
// kept.
bool HasFontExtension(const std::string& name, std::string* baseName)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // unsigned char.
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
    // The flags are cumulative: a 6.1 system sets the first three, and the missing 7.0 flag picks
    // kFiles60. With no flag set the table stays empty and GetSystemFontFileFaces goes to
    // FreeType.
    if (atLeast42 && !atLeast50)
        Insert(table, kFiles42);
    else if (atLeast50 && !atLeast60)
        Insert(table, kFiles50);
    else if (atLeast60 && !atLeast70)
        Insert(table, kFiles60);
    else if (atLeast70 && !atLeast80)
        Insert(table, kFiles70);
    else if (atLeast80)
        Insert(table, kFiles80);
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

bool GetSystemFontFileFaces(SystemFontFaceTable& table, const std::string& path,
                            std::vector<SystemFontFace>& faces)
{
    faces.clear();
    std::string baseName;
    if (!HasFontExtension(path, &baseName))
        return false;
    FillSystemFontFaceTable(table);
    // The match is by base name, case included. A listed file is not touched on disk, not even to
    // see that it exists.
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
    // One is a starting value that lets face 0 be opened. That face gives the real count, so a
    // collection of four is read as indices 0 to 3.
    FT_Long faceCount = 1;
    for (FT_Long index = 0; index < faceCount; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0)
        {
            ErrorString(("Failed to load font face " + std::to_string(index) + " of '" + path + "'").c_str());
            // Faces read before the failure are kept, and one is enough for the result to be true.
            break;
        }
        if (index == 0)
            faceCount = face->num_faces;
        // The names belong to the FreeType face, so they are copied before it is released; a null
        // name becomes an empty text. The mask drops the upper half of style_flags, where FreeType
        // counts named instances.
        faces.push_back(SystemFontFace{
            static_cast<int32_t>(index), face->family_name ? face->family_name : "",
            face->style_name ? face->style_name : "", static_cast<int32_t>(face->style_flags & 0xFFFF),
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
    // readdir gives the entries in no defined order.
    std::sort(files.begin(), files.end());
    return files;
}

void InstallSystemFontServices()
{
    PlatformFontServices services;
    // The device's font folder is the system font folder of this machine.
    services.mapFontFolder = [](const std::string&) { return std::vector<std::string>{GetSystemFontFolder()}; };
    services.describeFile = [](const std::string& baseName, std::map<int32_t, PlatformFaceInfo>& faces)
    {
        // Filled at the first call and kept for the process. The faces found are added to the
        // caller's map without clearing it.
        static SystemFontFaceTable table;
        FillSystemFontFaceTable(table);
        const auto listed = table.find(baseName);
        if (listed == table.end())
            return false;
        for (const auto& face : listed->second)
            faces[face.first] = PlatformFaceInfo{face.second.familyName, face.second.styleName,
                                                 face.second.styleFlags, face.second.faceFlags};
        return true;
    };
    SetPlatformFontServices(services);
}
