#pragma once
// Linked programs kept as driver binaries in files under the caches folder, one file per
// program, loaded instead of compiling on later runs. A file holds the 4-byte binary format
// (native byte order) followed by the driver's binary; the driver's acceptance of it (the link
// status) is its only validation, so a damaged or stale file just misses once and is rewritten.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES/ProgramBinaryFile.h"

class ChannelAssigns;

// Set-up while the capability record is filled: true when binaries can be cached (renderer not
// excluded, both entry points present, at least one binary format). Creates the folder.
bool InitShaderBinaryCache();
// The cache folder text, ending in "/VantuShaderCache/".
const std::string& GetShaderBinaryCacheDirectory();

// The 32-character name of a program's file: differs whenever the vertex or fragment text or
// the fog variant differs.
std::string MakeProgramBinaryKey(const char* vertexText, const char* fragmentText, int fogMode);
std::string GetProgramBinaryPath(const std::string& key);
// The file that the next read and write use: the cache folder followed by the key. The compile
// path selects it before it tries the cache, because a program's file is named by both of its
// texts and the read and the write are handed neither.
void SelectProgramBinaryFile(const std::string& key);

// The cache read: binds the vertex attributes as the compile path would (from the vertex text
// for fog mode 0, else copied from the mode-0 program), hands the file's binary to the program
// and answers whether it linked. Any failure (no file, short, a failed binding, rejected) is a
// miss, and the caller compiles from source.
bool LoadProgramBinary(GLuint program, int fogMode, const std::string& vertexText, ChannelAssigns* channels,
                       GLuint mode0Program);
// The cache write after a successful link from source; a failure writes nothing.
void StoreProgramBinary(GLuint program);
