// Fuzz target of the GLSL fog patch: the bytes split at the first zero byte into a vertex and a
// fragment source, patched for the fog mode and form the first byte chooses. Whatever the text:
// true or false, never a crash or a read outside the strings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Shaders/GLSLUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = 1 + data[0] % 3;
    const bool premultiplied = (data[0] & 4) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = text.find('\0');
    std::string vertex = text.substr(0, split);
    std::string fragment = split == std::string::npos ? std::string() : text.substr(split + 1);
    GetGLSLVersion(vertex);
    FindGLSLMainBody(fragment);
    PatchGLSLFog(vertex, fragment, mode, premultiplied);
    return 0;
}
