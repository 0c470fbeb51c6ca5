#pragma once
// A compact text of a parse tree, one record a line, for comparing a parse with what a test
// expects. State fields are listed only where they differ from a fresh state block; property
// and tag IDs are shown by their names.
#include <string>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/ShaderErrors.h"

std::string DumpParserShader(const Prismel::ParserShader& shader);
std::string DumpParserValue(const Prismel::ParserValue& value);
std::string DumpParserColor(const Prismel::ParserColor& color);
// "E7 text" for an error at line 7, "W3 text" for a warning at line 3, one a line.
std::string DumpShaderErrors(const Prismel::ShaderErrors& errors);
