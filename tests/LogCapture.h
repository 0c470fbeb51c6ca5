#pragma once
// Collects what the log channel prints while a test runs, instead of printing it. Any thread
// may log into it.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"

class LogCapture
{
  public:
    LogCapture()
    {
        Clear();
        SetConsolePrintHook(Hook);
    }
    ~LogCapture()
    {
        SetConsolePrintHook(nullptr);
        Clear();
    }

    // The captured lines so far; the capture is emptied.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(Mutex());
        std::vector<std::string> lines;
        lines.swap(Lines());
        return lines;
    }

    std::vector<std::string> GetLines() const
    {
        std::lock_guard<std::mutex> hold(Mutex());
        return Lines();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> hold(Mutex());
        Lines().clear();
    }

    // Everything printed so far, in one text; the capture is emptied.
    std::string Text()
    {
        std::string all;
        for (const std::string& line : Take())
            all += line;
        return all;
    }

    // True when some captured line starts with the text (reports add a location after it).
    bool Saw(const std::string& text) const
    {
        for (const std::string& line : GetLines())
            if (line.rfind(text, 0) == 0)
                return true;
        return false;
    }

    // True when some captured line holds the text anywhere.
    bool SawAnywhere(const std::string& text) const
    {
        for (const std::string& line : GetLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The messages, without the file and line that reports append.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& line : GetLines())
        {
            size_t end = line.find("\n \n(");
            messages.push_back(line.substr(0, end != std::string::npos ? end : line.find(" \n(")));
        }
        return messages;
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
        va_list copy;
        va_copy(copy, args);
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        vsnprintf(text.data(), text.size() + 1, format, args);
        std::lock_guard<std::mutex> hold(Mutex());
        Lines().push_back(std::move(text));
        return 0;
    }
};
