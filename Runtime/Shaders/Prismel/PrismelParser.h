#pragma once
// The one entry to the shader text parser. The parse state is process-wide and unguarded:
// parses are made one at a time, on one thread.
#include <cstddef>
#include <string>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"

namespace Prismel
{
class ShaderErrors;
}

// Parses the text for the graphics API value (subprograms for other APIs are dropped). Every
// message goes to the errors with the line the scanner had reached. Null when the parse failed;
// otherwise the caller owns the tree, which may still come with error messages.
Prismel::ParserShader* PrismelParseShader(const char* text, size_t length, int api,
                                          Prismel::ShaderErrors& errors);

// Adds "Parse error: <text>" as an error at the scanner's current line.
void PrismelReportParseError(const char* text);

namespace Prismel
{
// The name written after the keyword Shader in the text parsed last; it stays set after the
// parse so that later messages can name the shader.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
} // namespace Prismel
