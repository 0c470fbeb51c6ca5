/*
 * Turns a report into a round of callbacks and a console line. ReportLogMessage lets the
 * preprocess hook fill in stack traces and adjust file and line, then PrintLogMessage derives type
 * and console kind from the mode bits, calls the installed callbacks and prints the text. Console
 * text funnels through PrintConsoleV, where the console hook gets it before standard output does.
 * The callback ring is shared between threads under its own lock, while a per-thread flag drops
 * messages logged from inside a running print.
 */
#include "Runtime/Core/Utilities/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
ConsolePrintHook g_ConsoleHook = nullptr;
LogPreprocessHook g_PreprocessHook = nullptr;

// The installed log callbacks: a circular list behind a head node that stays until the list is
// released. The lock only guards the list while it changes or is copied: callbacks run outside
// it, so one that waits on another thread's logging cannot deadlock.
struct LogCallbackNode
{
    // Null in the head node, which is not called: walks start at the node after it.
    LogCallback callback;
    bool threaded;
    LogCallbackNode* next;
};
LogCallbackNode* g_LogCallbacks = nullptr;
std::mutex g_LogCallbacksLock;

void FreeLogCallbackNode(LogCallbackNode* node)
{
    node->~LogCallbackNode();
    VANTU_FREE(kMemUtility, node);
}

LogCallbackNode* NewLogCallbackNode(LogCallback callback, bool threaded)
{
    void* memory = VANTU_MALLOC(kMemUtility, sizeof(LogCallbackNode));
    if (!memory)
        return nullptr;
    LogCallbackNode* node = new (memory) LogCallbackNode{callback, threaded, nullptr};
    // Self-linked, so a lone head already forms an empty ring; a callback's node gets its real
    // link when it is appended.
    node->next = node;
    return node;
}

// Unlinks every node after the head (the head stays, pointing at itself) and answers them as a
// chain ending in null, to be freed once the lock is let go: freeing may report, and a report
// takes the lock.
LogCallbackNode* UnlinkLogCallbacksLocked()
{
    if (!g_LogCallbacks || g_LogCallbacks->next == g_LogCallbacks)
        return nullptr;
    LogCallbackNode* first = g_LogCallbacks->next;
    LogCallbackNode* last = first;
    while (last->next != g_LogCallbacks)
        last = last->next;
    // The ring head, A, B is split into the chain A, B, null and a head linked to itself.
    last->next = nullptr;
    g_LogCallbacks->next = g_LogCallbacks;
    return first;
}

void FreeLogCallbackChain(LogCallbackNode* node)
{
    while (node)
    {
        LogCallbackNode* next = node->next;
        FreeLogCallbackNode(node);
        node = next;
    }
}
FILE* g_Output = nullptr;

// Guards against a message that arrives while this thread is already printing one
// (a callback or hook that logs, output that fails and reports).
thread_local bool t_PrinterBusy = false;
} // namespace

LogType LogTypeFromMode(uint32_t mode)
{
    // The order decides when several bits are set: 0x20104 also holds 0x100, which the error mask
    // covers, and is an exception only because this test comes first.
    if (mode & 0x20000)
        return LogType_Exception;
    if (mode & 0x102951)
        return LogType_Error;
    if (mode & 0x2)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

int ConsoleKindFromMode(uint32_t mode)
{
    // Log bits win here, so 0x20104, which contains 0x4, prints as kind 3 while its LogType is an
    // exception.
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x2)
        return 1;
    return 0;
}

void SetConsolePrintHook(ConsolePrintHook hook) { g_ConsoleHook = hook; }
ConsolePrintHook GetConsolePrintHook() { return g_ConsoleHook; }

void SetLogCallback(LogCallback callback, bool threaded)
{
    if (!callback)
    {
        LogCallbackNode* removed;
        {
            std::lock_guard<std::mutex> hold(g_LogCallbacksLock);
            removed = UnlinkLogCallbacksLocked();
        }
        FreeLogCallbackChain(removed);
        return;
    }
    // Made before the lock is taken: an allocation may report, and a report takes the lock.
    LogCallbackNode* head = NewLogCallbackNode(nullptr, false);
    // Null when memory ran out: a new callback is then not added, though one already in the list
    // still gets its new flag.
    LogCallbackNode* node = NewLogCallbackNode(callback, threaded);
    // Collects a node that was not linked, because the callback was known or no head exists, for
    // freeing outside the lock.
    LogCallbackNode* unused = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_LogCallbacksLock);
        // The swap leaves the local head null once it is put to use; otherwise the spare is freed
        // below, after the lock is released.
        if (!g_LogCallbacks)
            std::swap(g_LogCallbacks, head);
        LogCallbackNode* last = g_LogCallbacks;
        bool known = false;
        // Ends on the matching node or on the last one, which is where a new node is linked.
        while (g_LogCallbacks && last->next != g_LogCallbacks && !known)
        {
            last = last->next;
            if (last->callback == callback)
            {
                last->threaded = threaded;
                known = true;
            }
        }
        // Appended at the end, so that callbacks run in the order they were installed.
        if (g_LogCallbacks && node && !known)
        {
            node->next = g_LogCallbacks;
            last->next = node;
        }
        else
            unused = node;
    }
    if (head)
        FreeLogCallbackNode(head);
    if (unused)
        FreeLogCallbackNode(unused);
}

int ReleaseLogCallbacks(int value)
{
    LogCallbackNode *removed, *head;
    {
        std::lock_guard<std::mutex> hold(g_LogCallbacksLock);
        if (!g_LogCallbacks)
            return value;
        removed = UnlinkLogCallbacksLocked();
        head = g_LogCallbacks;
        // Cleared under the lock, so a later SetLogCallback starts a new list and a second release
        // returns its argument.
        g_LogCallbacks = nullptr;
    }
    FreeLogCallbackChain(removed);
    FreeLogCallbackNode(head);
    return 0;
}

void SetLogPreprocessHook(LogPreprocessHook hook) { g_PreprocessHook = hook; }

int PrintConsoleV(int kind, const char* format, va_list args)
{
    if (g_ConsoleHook)
    {
        // The hook uses up the list it is given, and vfprintf below still needs args when the hook
        // answers 1.
        va_list copy;
        va_copy(copy, args);
        int result = g_ConsoleHook(kind, format, copy);
        va_end(copy);
        // Only 1 passes the text on to the output; any other answer ends here and becomes the
        // result.
        if (result != 1)
            return result;
    }
    if (!g_Output)
        g_Output = stdout;
    // One formatted write and a flush per line, so threads interleave only whole lines.
    vfprintf(g_Output, format, args);
    fflush(g_Output);
    return 0;
}

int PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleV(kConsoleKindPlain, format, args);
    va_end(args);
    return result;
}

namespace
{
int PrintConsoleKind(int kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleV(kind, format, args);
    va_end(args);
    return result;
}
} // namespace

void PrintLogMessage(const char* message, const char* scriptStackTrace, const char* consoleStackTrace,
                     int32_t errorNumber, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                     int32_t identifier)
{
    const LogType type = LogTypeFromMode(mode);
    // The flag is per thread, so other threads' messages still get through; a nested one is
    // dropped whole, callbacks included.
    if (t_PrinterBusy)
        return;
    t_PrinterBusy = true;

    if (!message)
        message = "";
    if (!file)
        file = "";

    LogCallback callbacks[16];
    int count = 0;
    {
        const bool mainThread = CurrentThread::IsMainThread();
        std::lock_guard<std::mutex> hold(g_LogCallbacksLock);
        // Unthreaded callbacks are skipped off the main thread and do not use up one of the
        // sixteen places.
        if (g_LogCallbacks)
            for (LogCallbackNode* node = g_LogCallbacks->next; node != g_LogCallbacks && count < 16;
                 node = node->next)
                if (node->threaded || mainThread)
                    callbacks[count++] = node->callback;
    }
    // The copies are called after the lock is released, so one removed meanwhile by another thread
    // can still get this message.
    if (count)
    {
        const std::string text(message), trace(scriptStackTrace ? scriptStackTrace : "");
        for (int i = 0; i < count; ++i)
            callbacks[i](text, trace, type);
    }

    std::string text(message);
    // An empty trace still adds the line break, so anything coming through ReportLogMessage, which
    // passes non-null traces, takes the multi-line layout below.
    if (consoleStackTrace)
    {
        text += '\n';
        text += consoleStackTrace;
    }

    const int kind = ConsoleKindFromMode(mode);
    const bool multiLine = text.find('\n') != std::string::npos;
    const long err = errorNumber;
    const long ln = line;
    if (errorNumber != 0)
    {
        if (multiLine)
            PrintConsoleKind(kind, "%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), err, file, ln);
        else
            PrintConsoleKind(kind, "%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), err, file, ln);
    }
    else
    {
        if (multiLine)
            PrintConsoleKind(kind, "%s \n(Filename: %s Line: %li)\n\n", text.c_str(), file, ln);
        else
            PrintConsoleKind(kind, "%s (Filename: %s Line: %li)\n", text.c_str(), file, ln);
    }

    t_PrinterBusy = false;
}

void ReportLogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                      int32_t instanceID, int32_t identifier)
{
    std::string scriptStackTrace;
    std::string consoleStackTrace;
    std::string fileText(file ? file : "");
    // The hook changes these strings and line in place, and the changed values are what
    // PrintLogMessage receives.
    if (LogPreprocessHook hook = g_PreprocessHook)
        hook(message ? message : "", scriptStackTrace, consoleStackTrace, errorNumber, fileText, line, mode,
             instanceID);
    PrintLogMessage(message, scriptStackTrace.c_str(), consoleStackTrace.c_str(), errorNumber, fileText.c_str(),
                    line, mode, instanceID, identifier);
}

// Blank lines vanish, since a run of line breaks is skipped as one. With a maximum of 4,
// "abcdefghij\n\nk" prints as abcd, efgh, ij and k.
void PrintConsoleLines(const char* text, int maxLineLength)
{
    if (!text)
        return;
    if (maxLineLength == -1)
        maxLineLength = 1023;
    // A length of zero would never advance the loop below, so nothing is printed.
    if (maxLineLength <= 0)
        return;
    const char* p = text;
    while (*p == '\n' || *p == '\r')
        ++p;
    std::string line;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != '\n' && *end != '\r')
            ++end;
        size_t length = size_t(end - p);
        bool cut = false;
        if (length > size_t(maxLineLength))
        {
            length = size_t(maxLineLength);
            cut = true;
        }
        line.assign(p, length);
        // Goes through %s so that percent signs in the text are not taken as format directives.
        PrintConsole("%s\n", line.c_str());
        p += length;
        if (!cut)
            while (*p == '\n' || *p == '\r')
                ++p;
    }
}
