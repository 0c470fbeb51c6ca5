// Fuzz target of the player's input script reader: any bytes taken as a script of input
// events. The reader must give events in frame order or name a malformed line in one printable
// line; never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/InputScript.h"
#include "FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    std::vector<InputScriptEvent> events;
    std::string error;
    const bool ok = ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), events, error);
    if (ok != error.empty() || (!ok && error.compare(0, 5, "line ") != 0))
        __builtin_trap();
    for (const char byte : error)
        if (byte < ' ' || byte > '~')
            __builtin_trap(); // the message is printed as one line and must not end early
    // Events come in frame order, as the player plays them.
    int64_t previousFrame = 1;
    for (const InputScriptEvent& event : events)
    {
        if (event.frame < previousFrame || event.lineNumber < 1)
            __builtin_trap();
        previousFrame = event.frame;
    }
    return 0;
}
