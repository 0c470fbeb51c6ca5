/*
 * Turns a serialized file into JSON text by reading each table entry's bytes along the type tree
 * of an object newly made for its class. Entries whose layout depends on the instance, and script
 * assets, are first read into that object so that its tree can be rebuilt. A script asset that
 * prints is then bound in a shared reference table and kept alive, which is what lets a component
 * read later find it. Errors from all entries are gathered before the result is decided, and a
 * single one withholds the text.
 */
#include "Tools/ContentTool/ContentDumper.h"

#include <filesystem>
#include <memory>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Tools/ContentTool/ContentFormat.h"
#include "Tools/ContentTool/ContentObject.h"
#include "Tools/ContentTool/ReferenceTable.h"
#include "Tools/ContentTool/TextureSource.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace
{
using namespace ContentFormat;

constexpr uint32_t kDumpBlockSize = 64 * 1024;
constexpr uint32_t kDumpBlockLimit = 4;

// The object read with its own transfer: a script component binds to its script there and
// its type tree then has its script's fields; a script asset resolves its class.
void ReadIntoObject(ContentObject& object, const std::vector<uint8_t>& data)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data.begin(), data.end());
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(kReadWriteFromSerializedFile);
    transfer.GetReader().Begin(source, 0, source.GetLength());
    object.Get()->TransferRead(transfer);
    transfer.GetReader().End();
    // The tree made with the object describes it before this read. Binding to a script can change
    // the layout, so the rebuild has to follow the transfer.
    object.RebuildTypeTree();
}

// A script component whose fields are not laid out: its script asset is not in the file or its
// class is not in the loaded assemblies.
bool IsUnboundScriptComponent(const ContentObject& object, int32_t classID)
{
    // The class ID is tested first because the cast is valid only for a MonoBehaviour. The caller
    // has already returned if the object is null.
    return classID == ClassID_MonoBehaviour &&
           !static_cast<MonoBehaviour*>(object.Get())->GetScriptingClass();
}

// Script assets stay alive while the file is printed, for the components that use them.
typedef std::vector<std::unique_ptr<ContentObject>> LiveScripts;

bool DumpObject(SerializedFile& file, const ObjectTableEntry& entry, const std::string& path, Json& out,
                ReferenceTable& references, LiveScripts& scripts, FieldErrors& errors, bool summarizePixels)
{
    auto object = std::make_unique<ContentObject>(entry.classID);
    if (!object->Get())
    {
        errors.Add(path, object->GetError());
        return false;
    }
    std::vector<uint8_t> data(entry.byteSize);
    // An entry's start is relative to the file's read offset: with an offset of 4096 and a start
    // of 32, reading begins at 4128.
    if (!data.empty())
        file.GetSource()->ReadRange(data.data(), file.GetReadOffset() + entry.byteStart, entry.byteSize);
    const bool script = entry.classID == ClassID_MonoScript;
    // Other classes share one tree for all their objects, so their bytes can be printed without
    // filling the object. A destroyed entry is not read into one either.
    if (!entry.destroyed && (script || object->Get()->HasInstanceSpecificLayout()))
        ReadIntoObject(*object, data);
    Json fields;
    // A script component whose script is not known reads as one line of advice, not as the
    // bytes its unknown fields leave over.
    FieldErrors fieldErrors;
    // Errors go into a local list first, so that for an unbound component they can be replaced by
    // the single message below.
    if (!ReadFieldsAsJson(object->GetTypeTree(), data.data(), data.size(), fields, path + "." + kFields,
                          fieldErrors))
    {
        if (IsUnboundScriptComponent(*object, entry.classID))
            errors.Add(path + "." + kFields,
                       "the fields of its script are known only when the script asset is "
                       "in this file and its class is in the loaded assemblies (dump "
                       "with --managed DIR)");
        else
            errors.messages.insert(errors.messages.end(), fieldErrors.messages.begin(),
                                   fieldErrors.messages.end());
        return false;
    }
    if (script && !entry.destroyed)
    {
        object->Get()->AwakeAfterThreadedLoad();
        // File ID 0 stands for this file, as the externals count from 1. A script that failed
        // above never gets here, so components that name it stay unbound and report their own
        // error.
        references.Bind(0, int32_t(entry.pathID), object->Get()->GetInstanceID());
        scripts.push_back(std::move(object));
    }
    out = Json::object();
    out[kPathID] = entry.pathID;
    out[kClass] = Object::ClassIDToString(entry.classID);
    if (entry.destroyed)
        out[kDestroyed] = true;
    // The summary replaces pixels only after the full data was read, so malformed texture data is
    // still an error in this mode.
    if (summarizePixels && Object::IsDerivedFrom(entry.classID, ClassID_Texture2D))
        SummarizeTexturePixels(fields);
    out[kFields] = std::move(fields);
    return true;
}
} // namespace

bool DumpSerializedFile(const std::string& path, std::string& text, std::vector<std::string>& errors,
                        bool summarizePixels)
{
    SerializedFile file;
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
    {
        errors.push_back(path + ": the file does not exist");
        return false;
    }
    if (!std::filesystem::is_regular_file(path, ignored))
    {
        errors.push_back(path + ": not a regular file");
        return false;
    }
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
    // Script assets first, then the rest, printed in the file's order.
    ScopedReferenceTable references;
    LiveScripts scripts;
    // Results are stored by table position, not by visit. With a script at index 2 of three
    // entries, the visits go 2, 0, 1 and the output is still 0, 1, 2.
    std::vector<Json> printed(table.size());
    std::vector<bool> done(table.size(), false);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < table.size(); ++i)
            if ((table[i].classID == ClassID_MonoScript) == (pass == 0))
                done[i] =
                    DumpObject(file, table[i], std::string(kObjects) + "[" + std::to_string(i) + "]",
                               printed[i], references.GetTable(), scripts, fieldErrors, summarizePixels);
    for (size_t i = 0; i < table.size(); ++i)
        if (done[i])
            objects.push_back(std::move(printed[i]));
    for (const std::string& message : fieldErrors.messages)
        errors.push_back(path + ": " + message);
    if (!fieldErrors.Empty())
        return false;
    try
    {
        // The JSON library checks strings for UTF-8 only when it writes them out, so a bad
        // external path shows up here as an exception and not when it was added.
        text = dump.dump(2) + "\n";
    }
    catch (const Json::type_error&)
    {
        errors.push_back(path + ": an external file's path is not UTF-8 text");
        return false;
    }
    return true;
}
