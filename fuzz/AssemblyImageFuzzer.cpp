// Fuzz target of the assembly check that guards the runtime: any bytes taken as a managed
// assembly file. Whatever the bytes: an answer with a reason, never a crash, an overread, a
// hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEngine.h"
#include "Runtime/Mono/AssemblyImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    std::string error;
    const bool wellFormed = CheckAssemblyImage(data, size, error);
    // A refusal always says why.
    if (!wellFormed && error.empty())
        __builtin_trap();
    return 0;
}
