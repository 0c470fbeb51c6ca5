// Fuzz target of the procedural kit's readers: any bytes taken as a package pushed into a link
// and as linked data given to a handle, whose selected outputs are then rendered small. Never
// a crash, a hang or an unbounded allocation; a link of what was read must read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "Platform/Procedural/ProceduralKit.h"

namespace Kit = Platform::ProceduralKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    const char* text = reinterpret_cast<const char*>(data);
    Kit::Handle handle;
    if (handle.Init(nullptr, text, size) == Kit::kOK)
    {
        std::vector<uint8_t> pixels;
        for (uint32_t output : handle.GetSelectedOutputs())
            handle.Render(output, 4, 4, pixels);
    }
    Kit::Linker linker(65537, 19);
    if (linker.PushAssemblyMemory(text, size) != Kit::kOK)
        return 0;
    Kit::Model model;
    std::string error;
    if (!Kit::ParseModel(text, size, model, error))
        __builtin_trap(); // the linker took what the reader refuses
    for (const Kit::Graph& graph : model.graphs)
        for (const auto& output : graph.outputs)
            linker.SelectOutputs(1, output.first);
    std::string linked;
    if (linker.Link(linked) != Kit::kOK)
        return 0;
    Kit::Handle reread;
    if (reread.Init(nullptr, linked.data(), linked.size()) != Kit::kOK)
        __builtin_trap(); // linked data must read back
    std::vector<uint8_t> pixels;
    for (uint32_t output : reread.GetSelectedOutputs())
        reread.Render(output, 4, 4, pixels);
    return 0;
}
