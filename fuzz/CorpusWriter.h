#pragma once
// What the seed-corpus writers of the object readers share: an object's binary form as the
// serialized-file reader takes it, and the seeds written into the corpus folder.
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

inline std::string SerializedObjectBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(object, bytes, kReadWriteFromSerializedFile);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A seed of a target that reads several classes: the class's byte, then its binary form.
inline std::string KindSeed(char kind, Object& object)
{
    return std::string(1, kind) + SerializedObjectBytes(object);
}

// A new object of the class with its defaults, or null.
template <class T> T* ProduceWithDefaults(int32_t classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    if (object)
        object->Reset();
    return object;
}

// Writes seed0, seed1, ... into the folder; false when a file cannot be written.
inline bool WriteSeedFiles(const std::string& folder, const std::vector<std::string>& seeds)
{
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream out(folder + "/seed" + std::to_string(i), std::ios::binary);
        out.write(seeds[i].data(), std::streamsize(seeds[i].size()));
        if (!out)
            return false;
    }
    return true;
}
