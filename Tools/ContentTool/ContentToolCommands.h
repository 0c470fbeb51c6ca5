#pragma once
// The command line of `vantu-content`, apart from the process set-up around it.
#include <cstdio>

// Runs one command; the exit status: 0 done, 1 a command failed, 2 a usage error. Results go
// to out, errors and usage to err.
int RunContentToolCommand(int argc, const char* const* argv, FILE* out, FILE* err);
