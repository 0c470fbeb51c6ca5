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

struct GraphicsCapabilities;

// Set-up while the capability record is filled: true when binaries can be cached (renderer not
// excluded, both entry points present, at least one binary format). Creates the folder.
bool InitShaderBinaryCache(const GraphicsCapabilities& caps);
// The cache folder text, ending in "/VantuShaderCache/".
const std::string& GetShaderBinaryCacheDirectory();

// The 32-character name of a program's file: differs whenever the vertex or fragment text or
// the fog variant differs.
std::string MakeProgramBinaryKey(const char* vertexText, const char* fragmentText, int fogMode);
std::string GetProgramBinaryPath(const std::string& key);

// The cache read: hands the file's binary to the program and answers whether it linked. Any
// failure (no file, short, rejected) is a miss, and the caller compiles from source. Vertex
// attributes are bound by the caller before this, the way the compile path binds them.
bool LoadProgramBinary(GLuint program, const std::string& key);
// The cache write after a successful link from source; a failure writes nothing.
void StoreProgramBinary(GLuint program, const std::string& key);
