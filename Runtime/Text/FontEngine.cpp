/*
 * Finds a FreeType face that holds a given character and owns the library those faces are opened
 * in. A search goes from FindFace through FindFaceWithCharacter to GetFace, which tries the asking
 * font's cache, the fallback fonts' caches, then a map of the device's font files, and opens a
 * file only at that last step. The map is filled on the first lookup that needs it, from a folder
 * scan and a description of each face. Library, scratch bitmap and lists are process-wide state:
 * without Startup no file can be opened, and Shutdown releases them all.
 */
#include "Runtime/Text/FontEngine.h"

#include <algorithm>
#include <dirent.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_BITMAP_H

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
FT_Library g_Library = nullptr;
// The record the library allocates through. FT_Done_Library does not free it, so Shutdown does.
FT_Memory g_LibraryMemory = nullptr;
bool g_LibraryStarted = false;
FT_Bitmap* g_ScratchBitmap = nullptr;
PlatformFontServices g_Services;

// The process-wide lists, created by the start-up step and destroyed by the shutdown step.
struct PlatformFontLists
{
    std::map<FontFaceKey, FontEngine::FontFileFace> fontMap;
    bool fontMapBuilt = false;
    std::vector<std::string> folders;
    std::vector<std::string> fallbackFamilies;
};
PlatformFontLists* g_Lists = nullptr;

// Creates the lists on demand, so lookups do not depend on Startup having made them.
PlatformFontLists& Lists()
{
    if (!g_Lists)
        g_Lists = new PlatformFontLists();
    return *g_Lists;
}

void* FreeTypeAllocate(FT_Memory, long size)
{
    return VANTU_MALLOC(kMemFont, size_t(size));
}
void FreeTypeFree(FT_Memory, void* block)
{
    VANTU_FREE(kMemFont, block);
}
// The old size FreeType passes is dropped, because the memory manager is given only the block and
// its new size.
void* FreeTypeReallocate(FT_Memory, long, long newSize, void* block)
{
    return VANTU_REALLOC(kMemFont, block, size_t(newSize));
}

// Starts FreeType on a copy of the given memory record; error 7 when the copy cannot be made.
FT_Error InitFreeType(const FT_MemoryRec_& record, FT_Library* library)
{
    // The library keeps a pointer to its memory record, and Startup's record is a local variable,
    // so a heap copy has to outlive this call.
    FT_Memory memory = static_cast<FT_Memory>(VANTU_MALLOC(kMemFont, sizeof(FT_MemoryRec_)));
    if (!memory)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *memory = record;
    const FT_Error error = FT_New_Library(memory, library);
    if (error)
    {
        // No library took the record, so it is released here; g_LibraryMemory is set only on
        // success.
        VANTU_FREE(kMemFont, memory);
        return error;
    }
    FT_Add_Default_Modules(*library);
    g_LibraryMemory = memory;
    return 0;
}

// Strips the folder and the last extension: "/fonts/Foo.Bar.ttf" gives "Foo.Bar".
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The index is the style bits, bold 1 and italic 2, so 3 is "Bold Italic"; the mask keeps other
// bits from reading past the table.
const char* UsualStyleName(int style)
{
    static const char* const kNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[style & 3];
}
} // namespace

void SetPlatformFontServices(const PlatformFontServices& services)
{
    g_Services = services;
    // Drops the map made with the previous services, so the next lookup scans again. Faces already
    // in a font's cache stay as they are.
    if (g_Lists)
    {
        g_Lists->fontMap.clear();
        g_Lists->fontMapBuilt = false;
    }
}

namespace FontEngine
{
void Startup()
{
    Lists();
    const FT_MemoryRec_ record{nullptr, &FreeTypeAllocate, &FreeTypeFree, &FreeTypeReallocate};
    if (InitFreeType(record, &g_Library) != 0)
    {
        g_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // Set even when FreeType failed to start, which is why Shutdown also tests g_Library.
    g_LibraryStarted = true;
}

void Shutdown()
{
    if (g_ScratchBitmap)
    {
        // Its pixels came from the library's memory record: released while the library lives.
        if (g_Library)
            FT_Bitmap_Done(g_Library, g_ScratchBitmap);
        delete g_ScratchBitmap;
        g_ScratchBitmap = nullptr;
    }
    if (g_LibraryStarted && g_Library)
    {
        // This also closes every face still open in the library, so no FT_Face from a cache may be
        // used afterwards. The record is freed second because the library releases its own blocks
        // through it.
        FT_Done_Library(g_Library);
        VANTU_FREE(kMemFont, g_LibraryMemory);
    }
    g_Library = nullptr;
    g_LibraryMemory = nullptr;
    g_LibraryStarted = false;
    delete g_Lists;
    g_Lists = nullptr;
}

FT_Library GetLibrary()
{
    return g_Library;
}

FT_Bitmap* GetScratchBitmap()
{
    if (!g_ScratchBitmap)
    {
        g_ScratchBitmap = new FT_Bitmap;
        // Sets the structure to a valid empty bitmap, which FreeType needs before it can convert
        // into it or release it.
        FT_Bitmap_New(g_ScratchBitmap);
    }
    return g_ScratchBitmap;
}

const std::vector<std::string>& GetFallbackFamilies()
{
    std::vector<std::string>& families = Lists().fallbackFamilies;
    if (families.empty())
        families = {"Arial",     "Arial Unicode MS",          "Microsoft Sans Serif", "Microsoft YaHei",
                    "Gulim",     "MS Gothic",                 "Hiragino Kaku Gothic ProN", "Heiti TC",
                    "AppleGothic", ".LastResort",             "LastResort"};
    return families;
}

// Tries the names in order, each first as written and then with style words moved into the style
// bits. The built-in families come last, with the style the caller asked for.
FT_Face FindFace(FontFaceCache& cache, const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbacks,
                 int style, unsigned character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey(name, style), fallbacks, character))
            return face;
        // "Helvetica Bold" names the bold face of Helvetica.
        std::string family = name;
        // Starts from the requested style, so words in the name only add bits: "Helvetica Bold
        // Italic" with style 0 becomes "Helvetica" with style 3.
        int derivedStyle = style;
        const size_t bold = family.find(" Bold");
        if (bold != std::string::npos)
        {
            family.erase(bold, 5);
            derivedStyle |= kFontStyleBold;
        }
        const size_t italic = family.find(" Italic");
        if (italic != std::string::npos)
        {
            family.erase(italic, 7);
            derivedStyle |= kFontStyleItalic;
        }
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey(family, derivedStyle), fallbacks, character))
            return face;
    }
    for (const std::string& family : GetFallbackFamilies())
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey(family, style), fallbacks, character))
            return face;
    return nullptr;
}

FT_Face FindFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks,
                              unsigned character)
{
    FT_Face face = GetFace(cache, key, fallbacks);
    // Glyph index 0 means the face lacks the character. A styled request then falls back to the
    // family's plain face, so the face returned may not have the requested style.
    if ((!face || FT_Get_Char_Index(face, character) == 0) && key.second != 0)
        face = GetFace(cache, FontFaceKey(key.first, 0), fallbacks);
    return face && FT_Get_Char_Index(face, character) != 0 ? face : nullptr;
}

FT_Face GetFace(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks)
{
    const auto own = cache.find(key);
    // The stored face may be null: that is a remembered failed open, and it ends the lookup here.
    if (own != cache.end())
        return own->second;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = reference;
        if (!fallback)
            continue;
        const auto found = fallback->GetFaceCache().find(key);
        if (found != fallback->GetFaceCache().end())
            return found->second;
    }
    if (!Lists().fontMapBuilt)
        BuildPlatformFontMap();
    const auto file = Lists().fontMap.find(key);
    // A key the map does not know is not cached, so it is looked up again on the next request.
    if (file == Lists().fontMap.end() || file->second.path.empty())
        return nullptr;
    FT_Face face = nullptr;
    if (!g_Library || FT_New_Face(g_Library, file->second.path.c_str(), file->second.faceIndex, &face) != 0)
        face = nullptr;
    cache[key] = face; // a failed open is remembered and not tried again
    return face;
}

void BuildPlatformFontMap()
{
    PlatformFontLists& lists = Lists();
    lists.fontMap.clear();
    // Set before the scan, so a device that yields no fonts counts as built and is not scanned on
    // every lookup.
    lists.fontMapBuilt = true;
    for (const std::string& path : GetPlatformFontFiles())
    {
        // The real count is known only after asking about face 0. A collection of three faces
        // raises the limit from 1 to 3 during the first pass.
        int faceCount = 1;
        for (int j = 0; j < faceCount; ++j)
        {
            PlatformFaceInfo info;
            int count = 0;
            const bool described = GetFaceInfo(path, j, count, info);
            if (count > 0)
                faceCount = count;
            // Faces that are not scalable are left out of the map.
            if (!described || !(info.faceFlags & 1))
                continue;
            // FreeType's bits are the other way round from FontStyleBits: its 2 is bold, which is
            // 1 here, and its 1 is italic, which is 2 here.
            int style = 0;
            if (info.styleFlags & 2)
                style |= kFontStyleBold;
            if (info.styleFlags & 1)
                style |= kFontStyleItalic;
            const FontFaceKey key(info.familyName, style);
            const FontFileFace value{path, j};
            // The first face seen for a key stays unless a later one carries the usual style name.
            // If "Light" and "Regular" both have style 0, "Regular" replaces "Light", while a
            // "Light" seen second changes nothing.
            auto present = lists.fontMap.find(key);
            if (present == lists.fontMap.end())
                lists.fontMap.emplace(key, value);
            else if ((present->second.path != path || present->second.faceIndex != j) &&
                     info.styleName == UsualStyleName(style))
                present->second = value;
        }
    }
}

const std::map<FontFaceKey, FontFileFace>& GetPlatformFontMap()
{
    if (!Lists().fontMapBuilt)
        BuildPlatformFontMap();
    return Lists().fontMap;
}

std::vector<std::string> GetPlatformFontFiles()
{
    PlatformFontLists& lists = Lists();
    lists.folders = {kDeviceFontFolder};
    std::vector<std::string> folders;
    for (const std::string& folder : lists.folders)
    {
        if (g_Services.mapFontFolder)
        {
            // One device folder may map to several folders, or to none.
            const std::vector<std::string> mapped = g_Services.mapFontFolder(folder);
            folders.insert(folders.end(), mapped.begin(), mapped.end());
        }
        else
            folders.push_back(folder);
    }
    std::vector<std::string> files;
    for (const std::string& folder : folders)
    {
        DIR* directory = opendir(folder.c_str());
        if (!directory)
            continue;
        std::vector<std::string> names;
        while (const dirent* entry = readdir(directory))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos)
                continue;
            std::string extension = name.substr(dot + 1);
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return char(tolower(c)); });
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                names.push_back(name);
        }
        closedir(directory);
        // readdir gives no fixed order; sorting makes the choice between faces with the same key
        // repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            files.push_back(folder + "/" + name);
    }
    return files;
}

bool GetFaceInfo(const std::string& path, int faceIndex, int& faceCount, PlatformFaceInfo& info)
{
    faceCount = 0;
    std::map<int32_t, PlatformFaceInfo> faces;
    if (g_Services.describeFile && g_Services.describeFile(BaseName(path), faces) && !faces.empty())
    {
        faceCount = int(faces.size());
        // Once the platform table knows the file, its answer is final: an index it lacks is
        // reported as not described, and the file is not opened.
        const auto found = faces.find(faceIndex);
        if (found == faces.end())
            return false;
        info = found->second;
        return true;
    }
    if (!g_Library)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(g_Library, path.c_str(), faceIndex, &face) != 0)
        return false;
    // Set before the family name is checked, so a nameless face 0 still lets the caller go on to
    // the file's other faces.
    faceCount = int(face->num_faces);
    bool described = false;
    if (face->family_name)
    {
        info.familyName = face->family_name;
        info.styleName = face->style_name ? face->style_name : "";
        // Keeps only the style bits; FreeType can store a count of named instances in the upper
        // half.
        info.styleFlags = int32_t(face->style_flags & 0xFFFF);
        info.faceFlags = int32_t(face->face_flags);
        described = true;
    }
    FT_Done_Face(face);
    return described;
}
} // namespace FontEngine
