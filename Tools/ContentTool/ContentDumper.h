#pragma once
// `vantu-content dump`: any serialized file in the text form of ContentFormat.h, each object's
// data read along its class's type tree (the files of this system carry none of their own), so
// that building the printed text gives the file again byte for byte. What the text form cannot
// hold (an unknown class, data that does not follow the class's tree, padding that is not
// zero) is an error rather than a dump that would build into another file.
#include <string>
#include <vector>

// The text of the file at the path, ending with a line break; false with errors. With
// `summarizePixels` a texture's image data is printed as a summary for a person to read (its
// size, level 0's format and mean colour) instead of its bytes: such a text no longer builds.
bool DumpSerializedFile(const std::string& path, std::string& text, std::vector<std::string>& errors,
                        bool summarizePixels = false);
