/*
 * Runs one parse from raw text to finished tree and gives the scanner and grammar their shared
 * state, temporary strings and message output. PrismelParseShader keeps the state on its own stack
 * and publishes a pointer to it only while scanner and grammar run. Outside that span the string
 * helpers use the heap and messages are dropped, but GetPrismelParseState must not be called.
 */
#include "Runtime/Shaders/Prismel/PrismelParser.h"

#include <cstring>

#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Shaders/Prismel/PrismelParseState.h"
#include "Runtime/Shaders/Prismel/PrismelScanner.h"
#include "Runtime/Shaders/ShaderErrors.h"

int prismelparse();

namespace Prismel
{
namespace
{
PrismelParseState* s_ParseState = nullptr;

std::string& CurrentShaderName()
{
    // Allocated once and never deleted, so the name can still be read while other statics are
    // being destroyed.
    static std::string* name = new std::string;
    return *name;
}
} // namespace

PrismelParseState& GetPrismelParseState()
{
    return *s_ParseState;
}

char* PrismelCopyTempString(const char* text, size_t length)
{
    StackAllocator* strings = s_ParseState ? s_ParseState->strings : nullptr;
    char* copy = static_cast<char*>(strings ? strings->Allocate(length + 1, 8) : ::operator new(length + 1));
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void PrismelFreeTempString(char* text)
{
    // The allocator is chosen anew here, so a string must be freed in the same parse that copied
    // it, or outside any parse if it was made there.
    StackAllocator* strings = s_ParseState ? s_ParseState->strings : nullptr;
    if (strings)
        strings->Deallocate(text);
    else
        ::operator delete(text);
}

void PrismelReportMessage(const char* text, bool warning)
{
    if (s_ParseState && s_ParseState->errors)
        s_ParseState->errors->Add(text, PrismelCurrentLine(), warning, false);
}

const std::string& GetCurrentShaderName()
{
    return CurrentShaderName();
}

void SetCurrentShaderName(const std::string& name)
{
    CurrentShaderName() = name;
}
} // namespace Prismel

void PrismelReportParseError(const char* text)
{
    Prismel::PrismelReportMessage(FormatString("Parse error: %s", text).c_str(), false);
}

Prismel::ParserShader* PrismelParseShader(const char* text, size_t length, int api,
                                          Prismel::ShaderErrors& errors)
{
    using namespace Prismel;
    // Skips a UTF-8 byte order mark; a text of just those three bytes becomes empty.
    if (length > 2 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    PrismelParseState state;
    state.api = api;
    // The bottom block gives state commands a target before any nested block is pushed.
    state.stateStack.push_back(std::make_unique<ParserShaderState>());
    CurrentShaderName().clear();
    CurrentShaderName().reserve(99);
    state.errors = &errors;
    state.shader = std::make_unique<ParserShader>();
    StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
    state.strings = &strings;
    s_ParseState = &state;

    PrismelScanText(text, length);
    const bool failed = prismelparse() != 0;
    PrismelEndScan();

    // Whatever a failed parse left unfinished goes with the state; the strings go first.
    s_ParseState = nullptr;
    state.strings = nullptr;
    state.errors = nullptr;
    state.stateStack.clear();
    state.stateStack.shrink_to_fit();
    if (failed)
        return nullptr;
    // Giving up ownership keeps the tree alive when the local state is destroyed; after a failure
    // the partial tree is destroyed with it.
    return state.shader.release();
}
