#pragma once
// Writes content files in the layout the serialized-file reader accepts: objects in ascending
// path-ID order, each object's data starting at a multiple of 8 after a data offset aligned to
// 16, type ID equal to the class ID, external references with a zero GUID, type 0 and an empty
// unnamed string, everything inline (no resource images). The content tool writes with the
// defaults; the other options exist to produce the older layouts and foreign files the reader
// must handle.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

struct SerializedFileWriteOptions
{
    int32_t formatVersion = 9; // 2 to 9; below 9 the metadata goes to the end of the file
    bool bigEndian = false;    // byte order of the metadata (the object data stays little-endian)
    bool longPathIDs = false;  // 64-bit path IDs in the object table (format 7 and later)
    std::string engineVersion = "4.5.4p2";
    int32_t targetPlatform = 9;
    int32_t hasTypeTrees = 0; // announced only: no type tree is written
    std::string userInformation;
};

class SerializedFileWriter
{
  public:
    explicit SerializedFileWriter(const SerializedFileWriteOptions& options = SerializedFileWriteOptions())
        : m_Options(options)
    {
    }

    // The object's binary form, written with its TransferWrite and the flags given (with
    // kReadWriteFromSerializedFile, references are translated by the persistent manager).
    // False when the object could not be written; a path ID given twice keeps the last data.
    bool AddObject(int32_t pathID, Object& object, uint32_t transferFlags);
    void AddObjectData(int32_t pathID, int32_t classID, const void* data, size_t size,
                       bool destroyed = false);
    // The file ID of the reference.
    int32_t AddExternal(const std::string& pathName);

    bool WriteToBytes(dynamic_array<uint8_t>& bytes) const;
    bool WriteToFile(const std::string& path) const;

  private:
    struct PendingObject
    {
        int32_t pathID;
        int32_t classID;
        bool destroyed;
        std::vector<uint8_t> data;
    };

    std::vector<uint8_t> BuildMetadata(const std::vector<const PendingObject*>& objects,
                                       const std::vector<uint32_t>& starts) const;

    SerializedFileWriteOptions m_Options;
    std::vector<PendingObject> m_Objects;
    // Path ID -> its entry in m_Objects, so that adding stays linear in the object count.
    std::unordered_map<int32_t, size_t> m_ObjectIndex;
    std::vector<std::string> m_Externals;
};
