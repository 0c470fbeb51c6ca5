#pragma once
// The first steps of the player's process entry, before the application's run loop takes over.
#include <cstdarg>

// Installs the uncaught-exception handler, sets the system-version flags from the device, routes
// console lines to the system log when standard output is not a file, points the configuration
// folder at the documents folder and looks for the game-controller framework.
void PreInitializePlatform();
// The engine's first-time state and the command line; 1 to go on.
int ParseCommandLineAndInit(int argc, char** argv);
// The console hook: writes the line to the system log and answers 1, so that the console prints
// it as usual as well.
int SystemLogPrinter(int kind, const char* format, va_list args);
