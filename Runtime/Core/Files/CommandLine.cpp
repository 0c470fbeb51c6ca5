/*
 * Keeps a copy of the process arguments in one function-local static and answers flag and value
 * queries by scanning it from the front. SetupCommandLine fills the list and then sets two cached
 * booleans through the same lookup that callers use. Until it has run, queries see an empty list
 * and the run counts as interactive.
 */
#include "Runtime/Core/Files/CommandLine.h"

#include "Runtime/Core/Utilities/StringHelpers.h"

namespace
{
struct CommandLine
{
    std::vector<std::string> arguments;
    bool batchMode = false;
    bool automated = false;
};

CommandLine& GetCommandLine()
{
    static CommandLine commandLine;
    return commandLine;
}

bool IsFlag(const std::string& argument, const char* name)
{
    return !argument.empty() && argument[0] == '-' && StrICmp(argument.c_str() + 1, name) == 0;
}
} // namespace

void SetupCommandLine(int argumentCount, const char* const* arguments)
{
    CommandLine& commandLine = GetCommandLine();
    commandLine.arguments.clear();
    for (int i = 0; i < argumentCount; ++i)
        commandLine.arguments.emplace_back(arguments[i] ? arguments[i] : "");
    // Searches the list just filled, so both flags have to be read after the loop.
    commandLine.batchMode = HasCommandLineFlag("batchmode");
    commandLine.automated = HasCommandLineFlag("automated");
}

bool HasCommandLineFlag(const char* name)
{
    for (const std::string& argument : GetCommandLine().arguments)
    {
        if (IsFlag(argument, name))
            return true;
    }
    return false;
}

std::vector<std::string> GetCommandLineValues(const char* name)
{
    const std::vector<std::string>& arguments = GetCommandLine().arguments;
    std::vector<std::string> values;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (!IsFlag(arguments[i], name))
            continue;
        // With "-name a b -x c" this collects a and b. A value that itself starts with "-", such
        // as "-5", ends the list.
        for (++i; i < arguments.size() && !StartsWith(arguments[i], "-"); ++i)
            values.push_back(arguments[i]);
        break;
    }
    return values;
}

std::string GetFirstCommandLineValue(const char* name)
{
    std::vector<std::string> values = GetCommandLineValues(name);
    return values.empty() ? std::string() : values.front();
}

bool IsInteractiveRun()
{
    const CommandLine& commandLine = GetCommandLine();
    return !commandLine.batchMode && !commandLine.automated;
}
