#include "Tools/ContentTool/ContentDumper.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Tools/ContentTool/ContentFormat.h"
#include "Tools/ContentTool/ContentObject.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace
{
using namespace ContentFormat;

constexpr uint32_t kDumpBlockSize = 64 * 1024;
constexpr uint32_t kDumpBlockLimit = 4;

bool DumpObject(SerializedFile& file, const ObjectTableEntry& entry, const std::string& path, Json& out,
                FieldErrors& errors)
{
    ContentObject object(entry.classID);
    if (!object.Get())
    {
        errors.Add(path, object.GetError());
        return false;
    }
    std::vector<uint8_t> data(entry.byteSize);
    if (!data.empty())
        file.GetSource()->ReadRange(data.data(), file.GetReadOffset() + entry.byteStart, entry.byteSize);
    Json fields;
    if (!ReadFieldsAsJson(object.GetTypeTree(), data.data(), data.size(), fields, path + "." + kFields,
                          errors))
        return false;
    out = Json::object();
    out[kPathID] = entry.pathID;
    out[kClass] = Object::ClassIDToString(entry.classID);
    if (entry.destroyed)
        out[kDestroyed] = true;
    out[kFields] = std::move(fields);
    return true;
}
} // namespace

bool DumpSerializedFile(const std::string& path, std::string& text, std::vector<std::string>& errors)
{
    SerializedFile file;
    if (!file.OpenFromDisk(path, nullptr, kDumpBlockSize, kDumpBlockLimit, 0, 0))
    {
        errors.push_back(path + ": not a serialized file this system can read");
        return false;
    }
    Json dump = Json::object();
    const ExternalReferenceList& externals = file.GetExternalReferences();
    if (externals.size() > 0)
    {
        Json& paths = dump[kExternals] = Json::array();
        for (size_t i = 0; i < externals.size(); ++i)
            paths.push_back(externals[i].path);
    }
    Json& objects = dump[kObjects] = Json::array();
    FieldErrors fieldErrors;
    const dynamic_array<ObjectTableEntry>& table = file.GetObjectTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        Json object;
        if (DumpObject(file, table[i], std::string(kObjects) + "[" + std::to_string(i) + "]", object,
                       fieldErrors))
            objects.push_back(std::move(object));
    }
    for (const std::string& message : fieldErrors.messages)
        errors.push_back(path + ": " + message);
    if (!fieldErrors.Empty())
        return false;
    try
    {
        text = dump.dump(2) + "\n";
    }
    catch (const Json::type_error&)
    {
        errors.push_back(path + ": an external file's path is not UTF-8 text");
        return false;
    }
    return true;
}
