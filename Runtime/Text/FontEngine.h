#pragma once
// FreeType for the fonts: the library (started through the engine's memory manager), and the
// search for a face that holds a character: the font's own faces, its fallback fonts' faces,
// then the device's font files through a map (family name, style) -> (file, face index) built
// once from the platform font folder and the platform's system font table.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Text/Font.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_Bitmap_ FT_Bitmap;

// A face as the platform describes it (FreeType's names and flags).
struct PlatformFaceInfo
{
    std::string familyName;
    std::string styleName;
    int32_t styleFlags = 0; // bit 0 italic, bit 1 bold
    int32_t faceFlags = 0;  // bit 0 scalable
};

// What the platform layer tells the font code. The platform fills it at start-up; without it
// the font folder is the device's own and every file is opened with FreeType.
struct PlatformFontServices
{
    // The folders the device's font files live in, for the device's font folder name.
    std::vector<std::string> (*mapFontFolder)(const std::string& deviceFolder) = nullptr;
    // The system font table: for a file's base name, its faces by face index; false when the
    // table does not know the file.
    bool (*describeFile)(const std::string& baseName, std::map<int32_t, PlatformFaceInfo>& faces) = nullptr;
};
void SetPlatformFontServices(const PlatformFontServices& services);

namespace FontEngine
{
constexpr const char* kDeviceFontFolder = "/System/Library/Fonts/Cache";

void Startup();
void Shutdown();
FT_Library GetLibrary();
// The one 8-bit bitmap that glyph bitmaps of other pixel modes are converted into: made on
// first use, released by Shutdown.
FT_Bitmap* GetScratchBitmap();

FT_Face FindFace(FontFaceCache& cache, const std::vector<std::string>& names,
                 const std::vector<PPtr<Font>>& fallbacks, int style, unsigned character);
FT_Face FindFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks,
                              unsigned character);
FT_Face GetFace(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks);

struct FontFileFace
{
    std::string path;
    int faceIndex = 0;
};
void BuildPlatformFontMap();
const std::map<FontFaceKey, FontFileFace>& GetPlatformFontMap();
std::vector<std::string> GetPlatformFontFiles();
// The number of faces of the file (0 when unknown) and face j's description, if any.
bool GetFaceInfo(const std::string& path, int faceIndex, int& faceCount, PlatformFaceInfo& info);
const std::vector<std::string>& GetFallbackFamilies();
} // namespace FontEngine
