#pragma once
// Fonts in the content sources. An object of class Font may carry, beside its fields,
//   "font": {"file": ["/first/choice.ttf", "/second/choice.ttf"], "size": 16, "names": ["More"]}
// and the builder makes it a dynamic font of the first file that exists (a single path may
// stand for the list): the file's bytes as the font data, its family as the font's name, and
// its ascent and line height at that size; the names are further families of the device's fonts
// that glyphs missing from the file are taken from. No font file is kept in the sources.
#include <string>
#include <vector>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kFontSourceMember = "font";

// Sets the font's "m_FontData", "m_FontNames", "m_FontSize", "m_Ascent", "m_LineSpacing" and
// "m_ConvertCase"; false with a message naming the problem.
bool ExpandFontSource(const Json& source, Json& fields, std::string& error);

// A font's raw "m_FontData", however it was given: empty (a font of the device's fonts), or a
// face FreeType opens and sizes at the font's size, as the player's dynamic font will. False with
// FreeType's refusal otherwise.
bool CheckFontDataReadable(const std::vector<char>& data, int size, std::string& error);

// The first of a source's "file" member (a path, or a list of paths in order of choice) that is a
// regular file with bytes: its bytes and its path; false with a message naming every path tried.
bool ReadFirstFontFile(const Json& file, std::string& bytes, std::string& chosen, std::string& error);
