// Fuzz target of the web connection's response head reader: any bytes taken as what a server
// sends before the body, split into lines as the transfer hands them over. Whatever the lines,
// the head keeps one entry per header name and answers one of its outcomes. Never a crash, a
// hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzEngine.h"
#include "Platform/Web/URLConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    Platform::ResponseHead head;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == '\n')
        {
            const size_t end = i == size ? size : i + 1;
            if (end > start)
                head.AddLine(text + start, end - start);
            start = end;
        }
    std::set<std::string> names;
    for (const auto& header : head.headers)
    {
        std::string lowered;
        for (char c : header.first)
            lowered += char(tolower((unsigned char)c));
        if (!names.insert(lowered).second)
            __builtin_trap(); // repeated names are joined, never listed twice
    }
    return 0;
}
