#pragma once
// The engine's one channel for diagnostics. Native code reports through ReportLogMessage and
// goes on; plain console text goes through PrintConsole. Everything ends on standard output,
// unless a console hook consumes it. Any thread may log; no lock is taken.
#include <cstdarg>
#include <cstdint>
#include <string>

enum LogMode : uint32_t
{
    LogModeError = 0x1,
    LogModeAssert = 0x2,
    LogModeLog = 0x4,
    LogModeScriptingError = 0x100,
    LogModeWarning = 0x200,
    LogModeScriptingLog = 0x400,
    LogModeFromScripts = 0x4000,
    LogModeScriptingException = 0x20000,
};

// Unnamed bit combinations callers use.
constexpr uint32_t kLogModeFatalError = 0x11;        // unrecoverable errors (corrupt files)
constexpr uint32_t kLogModeInternalError = 0x8011;   // internal consistency failures
constexpr uint32_t kLogModeManagedException = 0x20104;

enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
};

// Console kinds handed to the console hook; 0..3 come from the mode bits.
constexpr int kConsoleKindPlain = 5;

typedef int (*ConsolePrintHook)(int kind, const char* format, va_list args);
typedef void (*LogCallback)(const std::string& message, const std::string& stackTrace, LogType type);
typedef void (*LogPreprocessHook)(const char* message, std::string& scriptStackTrace,
                                  std::string& consoleStackTrace, int32_t errorNumber, std::string& file,
                                  int32_t& line, uint32_t mode, int32_t instanceID);

void ReportLogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                      int32_t instanceID, int32_t identifier);
// Either stack trace may be null (absent) or present, possibly empty.
void PrintLogMessage(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                     int32_t errorNumber, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                     int32_t identifier);

int PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
int PrintConsoleV(int kind, const char* format, va_list args);
// Prints a long text as separate lines; a maximum of -1 means 1023 characters.
void PrintConsoleLines(const char* text, int maxLineLength);

void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();
// Installs a log callback (a callback installed again only changes its threaded flag), or
// with null removes every installed one. Callbacks run in the order they were installed, at
// most sixteen per message; an unthreaded one only for messages of the main thread.
void SetLogCallback(LogCallback callback, bool threaded);
// Frees the callback list at engine shutdown: 0 when there was a list, value unchanged when no
// callback was ever installed (or the list was already released).
int ReleaseLogCallbacks(int value);
void SetLogPreprocessHook(LogPreprocessHook hook);

LogType LogTypeFromMode(uint32_t mode);
int ConsoleKindFromMode(uint32_t mode);

// Reporting shorthands. Engine reports carry the line and an empty file.
#define VANTU_REPORT(message, mode) ReportLogMessage((message), 0, "", __LINE__, (mode), 0, 0)
#define ErrorString(message) VANTU_REPORT(message, LogModeError)
#define WarningString(message) VANTU_REPORT(message, LogModeWarning)
#define LogString(message) VANTU_REPORT(message, LogModeLog)
#define ErrorStringObject(message, instanceID) ReportLogMessage((message), 0, "", __LINE__, LogModeError, (instanceID), 0)
