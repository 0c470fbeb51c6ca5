#pragma once
// The program's command line and the two flags read from it at start-up: "-batchmode" and
// "-automated". Arguments are compared with "-" + name, ignoring ASCII case. Set once on the
// main thread before anything reads it.
#include <string>
#include <vector>

// Keeps a copy of the arguments (the program name included) and sets the two flags.
void SetupCommandLine(int argumentCount, const char* const* arguments);

bool HasCommandLineFlag(const char* name);
// The arguments after the first "-name", up to the next one starting with "-".
std::vector<std::string> GetCommandLineValues(const char* name);
// The first of those, or "".
std::string GetFirstCommandLineValue(const char* name);

// Neither batch mode nor automated: someone is watching.
bool IsInteractiveRun();
