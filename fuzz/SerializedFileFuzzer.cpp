// Fuzz target of the serialized-file reader: any bytes opened as a content file held in memory,
// and every object its table lists produced and read as the persistent manager would read it,
// and the game's time settings read as the player reads them before the engine starts.
// Whatever the bytes, the reader must answer with reports and null or false, never a crash, a
// hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzEngine.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Classes/Registration/RegisterClasses.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    constexpr size_t kBlock = SerializedFile::kMemoryBlockSize;
    if (size > UINT32_MAX)
        return 0;
    // A downloaded file is held in fixed-size blocks; the last one is only partly used.
    std::vector<std::vector<uint8_t>> blocks((size + kBlock - 1) / kBlock + 1,
                                             std::vector<uint8_t>(kBlock, 0));
    std::vector<uint8_t*> pointers;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const size_t offset = i * kBlock;
        if (offset < size)
            memcpy(blocks[i].data(), data + offset, std::min(kBlock, size - offset));
        pointers.push_back(blocks[i].data());
    }

    SerializedFile file;
    if (!file.OpenFromMemory("fuzz", pointers.data(), uint32_t(size), 0, 0))
        return 0;
    float maximumTimestep = 0.0f;
    ReadStoredMaximumTimestep(file, maximumTimestep);
    dynamic_array<int32_t> pathIDs;
    file.GetAllPathIDs(pathIDs);
    for (int32_t pathID : pathIDs)
    {
        Object* object = nullptr;
        file.ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        Object::Delete(object);
    }
    file.GetHighestPathID();
    return 0;
}
