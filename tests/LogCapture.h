#pragma once
// Collects console output while a test runs; any thread may log into it.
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
        std::lock_guard<std::mutex> hold(Mutex());
        Lines().clear();
    }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(Mutex());
        std::vector<std::string> lines;
        lines.swap(Lines());
        return lines;
    }

    // True when some captured line starts with the text (reports add a location after it).
    bool Saw(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(Mutex());
        for (const std::string& line : Lines())
            if (line.rfind(text, 0) == 0)
                return true;
        return false;
    }

  private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static int Hook(int, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> hold(Mutex());
        Lines().push_back(buffer);
        return 0;
    }
};
