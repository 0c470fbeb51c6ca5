#pragma once
// What the system's own font files hold, face by face, so that the font code does not have to
// open every system font with FreeType at its first lookup. The table is the font code's; this
// file fills it, once, from the built-in rows of the system version band the device runs.
//
// A file the table lists is answered from the table alone (its faces are exactly the listed
// indices); any other file in the system font folder is opened with FreeType
// (GetSystemFontFileFaces). The texts of a face are literals that live for the process.
//
// Every band lists all the font files its systems carry (88, 95, 96, 119 and 123 files for the
// bands from 4.2, 5.0, 6.0, 7.0 and 8.0); a file of the folder that its band does not list is
// read with FreeType like any other.
//
// Not locked: fill and read from one thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SystemFontFaceInfo
{
    const char* familyName;
    const char* styleName;
    int32_t styleFlags; // FreeType's italic (bit 0) and bold (bit 1)
    int32_t faceFlags;  // FreeType's face flags
};

// File base name (no folder, no extension) -> face index -> face.
typedef std::map<std::string, std::map<int32_t, SystemFontFaceInfo>> SystemFontFaceTable;

// Fills an empty table with the rows of the system version band the start-up flags name; a
// filled table, or a system older than 4.2, is left as it is.
void FillSystemFontFaceTable(SystemFontFaceTable& table);

// The same choice, from explicit version flags (at least 4.2, 5.0, 6.0, 7.0, 8.0).
void FillSystemFontFaceTableFor(SystemFontFaceTable& table, bool atLeast42, bool atLeast50, bool atLeast60,
                                bool atLeast70, bool atLeast80);

// The folder the system's font files are in: a setting, by default the font folder the
// system's base fonts are installed to.
const std::string& GetSystemFontFolder();
void SetSystemFontFolder(const std::string& folder);

// One face of a font file, by value: the texts are copies when they come from FreeType.
struct SystemFontFace
{
    int32_t faceIndex;
    std::string familyName;
    std::string styleName;
    int32_t styleFlags;
    int32_t faceFlags;
};

// The faces of a font file: from the table when it lists the file's base name (the table is
// filled first), else as FreeType reports them after opening the file. Files whose extension is
// not ttf, ttc, otf or dfont, and files FreeType cannot open, hold no faces (false, with a log
// line for a file that cannot be opened).
bool GetSystemFontFileFaces(SystemFontFaceTable& table, const std::string& path, std::vector<SystemFontFace>& faces);

// The font files (ttf, ttc, otf, dfont) directly inside the system font folder, sorted by name.
std::vector<std::string> ListSystemFontFiles();

// Hands the font code the system font folder and this table (at start-up, before fonts load).
void InstallSystemFontServices();
