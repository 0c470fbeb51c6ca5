#pragma once
// The log's preprocessing for messages that scripts log: the managed stack trace of the script
// goes with the message (to the scripts' log handlers and under the console line), and the
// innermost frame that has a source file becomes the message's file and line, so that a line
// names the script's own source rather than the binding that filed it. The scripting manager
// installs it while it exists.
#include <cstdint>
#include <string>

void PreprocessScriptLogMessage(const char* message, std::string& scriptStackTrace,
                                std::string& consoleStackTrace, int32_t errorNumber, std::string& file,
                                int32_t& line, uint32_t mode, int32_t instanceID);
// The file and line of the first frame line of a stack trace that names one ("... (at FILE:LINE)");
// false when none does.
bool FindStackTraceLocation(const std::string& stackTrace, std::string& file, int32_t& line);
