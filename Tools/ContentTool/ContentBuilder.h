#pragma once
// `vantu-content build`: text sources (ContentFormat.h) into serialized files, through the
// engine's own classes. For each object the class is produced and reset, its defaults are read
// along its type tree, the source's fields are laid over them and written along the same tree
// into the binary form, the object reads that form with its own read transfer, and the file
// writer stores what the object's write transfer gives. So what the tool writes is what the
// player reads, and a value the class would not keep is an error instead of a silent change.
//
// Script components take their layout from their scripts: a file's script assets are built
// first and kept for the build, and a component is bound to the one its "m_Script" names before
// its defaults are read, so its type tree has its script's serialized fields. That needs the
// scripting runtime hosted with the script assemblies loaded (ContentScriptRuntime.h).
//
// Errors name the source and the JSON path of the field; a source with errors gives no output
// file (an earlier one is left as it was).
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/dynamic_array.h"

// The file a source's text describes; false with errors.
bool BuildSerializedFileBytes(const std::string& sourceText, const std::string& sourceName,
                              dynamic_array<uint8_t>& bytes, std::vector<std::string>& errors);

// A source file into an output file, written beside it under a temporary name and then
// renamed, so that no half-written file is ever left.
bool BuildSerializedFile(const std::string& sourcePath, const std::string& outputPath,
                         std::vector<std::string>& errors);

// A source folder into an output folder (created when missing): SRC/<name>.json becomes
// OUT/<name>, in name order; or one source file into one output file. Every source is built
// even after an error, so that all errors are reported; true when all were. A failed build
// writes nothing: the output folder is left as it was (and not created). A successful folder
// build switches the output folder in one step (see SwitchOutputFolder): entries of the earlier
// output that the build does not make are kept.
bool BuildContent(const std::string& source, const std::string& output, std::vector<std::string>& errors);

// Called with 0, 1, 2... before each step of a folder build that changes the file system;
// tests stop the process there. Null (the default) calls nothing.
typedef void (*ContentBuildStepHook)(int step);
void SetContentBuildStepHook(ContentBuildStepHook hook);
