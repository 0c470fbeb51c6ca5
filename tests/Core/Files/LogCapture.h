#pragma once
// Collects what the log channel prints during a test, instead of printing it.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"

class LogCapture
{
  public:
    LogCapture()
    {
        Lines().clear();
        SetConsolePrintHook(Hook);
    }
    ~LogCapture() { SetConsolePrintHook(nullptr); }

    const std::vector<std::string>& GetLines() const { return Lines(); }
    void Clear() { Lines().clear(); }
    // The messages, without the file and line that reports append.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& line : Lines())
        {
            size_t end = line.find("\n \n(");
            messages.push_back(line.substr(0, end != std::string::npos ? end : line.find(" \n(")));
        }
        return messages;
    }

  private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static int Hook(int, const char* format, va_list args)
    {
        char buffer[8192];
        vsnprintf(buffer, sizeof(buffer), format, args);
        Lines().push_back(buffer);
        return 0;
    }
};
