/*
 * Redirects console output into a list of strings that a test can take and compare. The
 * constructor installs the hook and the destructor removes it and empties the list. The hook is a
 * static function, so the list and its mutex are shared by all instances and only one capture
 * should live at a time.
 */
#pragma once
// Collects what the log channel prints while a test runs (the console hook consumes it).
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"

class LogCapture
{
  public:
    LogCapture() { SetConsolePrintHook(Hook); }
    ~LogCapture()
    {
        SetConsolePrintHook(nullptr);
        Lines().clear();
    }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(Guard());
        std::vector<std::string> lines;
        // Swapping empties the store, so the next Take or Text sees only later lines.
        lines.swap(Lines());
        return lines;
    }

    // Everything printed so far, in one text.
    std::string Text()
    {
        std::string all;
        for (const std::string& line : Take())
            all += line;
        return all;
    }

  private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Guard()
    {
        static std::mutex guard;
        return guard;
    }
    static int Hook(int, const char* format, va_list args)
    {
        // A va_list can be walked only once; the copy measures the length and the original does
        // the formatting.
        va_list copy;
        va_copy(copy, args);
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        vsnprintf(text.data(), text.size() + 1, format, args);
        std::lock_guard<std::mutex> lock(Guard());
        Lines().push_back(text);
        return 0;
    }
};
