#pragma once
// The process-wide state of one parse, shared by the scanner and the grammar's actions. Made
// by PrismelParseShader at the start of a parse and released at its end.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"

class StackAllocator;

namespace Prismel
{
class ShaderErrors;

struct PrismelParseState
{
    int api = 0;
    // Category, subshader and pass blocks; the top one takes the state commands.
    std::vector<std::unique_ptr<ParserShaderState>> stateStack;
    std::unique_ptr<ParserProgram> programSlots[kParserProgramSlots];
    std::unique_ptr<ParserShader> shader;
    ShaderErrors* errors = nullptr;
    // Identifier, string and bracketed-name texts, freed as soon as the grammar used them.
    StackAllocator* strings = nullptr;

    // What the grammar is building. Passes and subshaders do not nest, so one of each serves.
    ParserProperty property;
    ParserTagMap tagBlock;
    ParserBindChannels bindBlock;
    ShaderKeywordSet keywordBlock;
    ParserTextureStage stage;
    std::vector<ParserTextureStage> stages;
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    std::unique_ptr<ParserGrabPass> grabPass;
    std::unique_ptr<ParserProgram> program;
    // Null while a subprogram for another graphics API is read: its items record nothing.
    std::unique_ptr<ParserSubProgram> subProgram;
};

PrismelParseState& GetPrismelParseState();

// A copy of the text in the parse's string store (the heap when no parse runs), zero-ended.
char* PrismelCopyTempString(const char* text, size_t length);
void PrismelFreeTempString(char* text);

// A message at the scanner's current line: the directives' own lines and program errors.
void PrismelReportMessage(const char* text, bool warning);
} // namespace Prismel
