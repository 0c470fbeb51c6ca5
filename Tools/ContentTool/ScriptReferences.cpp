#include "Tools/ContentTool/ScriptReferences.h"

#include <filesystem>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTree.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Tools/ContentTool/ContentFormat.h"

namespace fs = std::filesystem;

namespace
{
// The type name alone does not decide it: the node must also have exactly two children, the first
// of them m_FileID.
bool IsReferenceNode(const TypeTree& node)
{
    return node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2 &&
           node.m_Children.front().m_Name == "m_FileID";
}

// The array of a node that does nothing but wrap one, or null. The JSON has no level of its own
// for the wrapper, so Walk goes on to the array with the same value and path.
const TypeTree* ContainedArray(const TypeTree& node)
{
    if (node.m_IsArray || node.m_Children.size() != 1 || !node.m_Children.front().m_IsArray)
        return nullptr;
    return &node.m_Children.front();
}

// The class a reference field holds: the name between "PPtr<" and ">".
std::string FieldClassName(const TypeTree& node)
{
    const std::string type(node.m_Type.data(), node.m_Type.size());
    // The five characters in front and the one behind are cut off: "PPtr<Texture>" has 13, so 7
    // are taken from position 5, "Texture". A type with nothing between the brackets gives an
    // empty name.
    return type.size() > 6 ? type.substr(5, type.size() - 6) : std::string();
}

// Starts with the class itself and goes up through its parents. Bare names are compared, without
// namespaces.
bool IsOrDerivesFrom(MonoClass* klass, const std::string& name)
{
    for (; klass; klass = mono_class_get_parent(klass))
        if (name == mono_class_get_name(klass))
            return true;
    return false;
}

// A member that is absent or not an integer counts as 0, so a value with neither part reads as the
// null reference.
int32_t ReferencePart(const Json& reference, const char* member)
{
    const auto found = reference.find(member);
    return found != reference.end() && found->is_number_integer() ? found->get<int32_t>() : 0;
}
} // namespace

ScriptReferenceTargets::ScriptReferenceTargets(const SourceValue& objects,
                                               const std::vector<std::string>& externals,
                                               const std::string& sourceFolder, ReferenceTable& table)
    : m_Externals(externals), m_SourceFolder(sourceFolder), m_Table(table)
{
    // File ID 0 is entered here, so File always finds it and never computes an index of -1 into
    // the externals.
    TargetFile& own = m_Files[0];
    own.present = true;
    own.name = "this file";
    IndexEntries(objects, own);
    m_Table.SetStandInLoader([this](int32_t instanceID, FileReference reference)
                             { return MakeStandIn(instanceID, reference); });
}

ScriptReferenceTargets::~ScriptReferenceTargets()
{
    m_Table.SetStandInLoader(nullptr);
    // Script components before the scripts they are bound to.
    for (auto it = m_StandIns.rbegin(); it != m_StandIns.rend(); ++it)
        Object::Delete(*it);
}

void ScriptReferenceTargets::IndexEntries(const SourceValue& objects, TargetFile& file)
{
    for (size_t i = 0; i < objects.Size() && objects.IsArray(); ++i)
    {
        const SourceValue entry = objects[i];
        const SourceValue pathID = entry.Find(ContentFormat::kPathID);
        const SourceValue destroyed = entry.Find(ContentFormat::kDestroyed);
        // An entry skipped here is reported by CheckReference as a path ID that is not in the
        // file.
        if (!pathID.IsInteger() || !entry.Find(ContentFormat::kClass).IsString() ||
            (destroyed.IsBool() && destroyed.GetBool()))
            continue;
        // The first entry wins when a path ID occurs twice, as emplace does not replace.
        file.entries.emplace(int32_t(pathID.GetInteger()), entry);
    }
}

// The caller must have checked that fileID lies between 0 and the number of externals. The map
// entry is made before the source is parsed, so a file that is absent or does not parse is
// remembered as not present and not tried again. A std::map keeps the returned reference valid
// when later calls add files.
const ScriptReferenceTargets::TargetFile& ScriptReferenceTargets::File(int32_t fileID)
{
    auto found = m_Files.find(fileID);
    if (found != m_Files.end())
        return found->second;
    TargetFile& file = m_Files[fileID];
    // File IDs of externals count from 1: ID 1 is m_Externals[0].
    const std::string& external = m_Externals[size_t(fileID - 1)];
    file.name = "\"" + external + "\"";
    // Folders in the external path are dropped: "shared/level.assets" is looked for as
    // "level.assets.json" in the source folder.
    const fs::path source = fs::path(m_SourceFolder) / (fs::path(external).filename().string() + ".json");
    file.tree = std::make_unique<SourceTree>();
    std::error_code error;
    if (fs::is_regular_file(source, error) && file.tree->ParseFile(source.string(), kMaxJsonNesting))
    {
        file.present = true;
        IndexEntries(file.tree->Root().Find(ContentFormat::kObjects), file);
    }
    return file;
}

bool ScriptReferenceTargets::Check(const TypeTree& root, const Json& fields, const std::string& path,
                                   FieldErrors& errors)
{
    // The list may already hold errors from the caller, so only messages added from here on make
    // the check fail.
    const size_t before = errors.messages.size();
    bool scriptFields = false;
    for (const TypeTree& child : root.m_Children)
    {
        const std::string name(child.m_Name.data(), child.m_Name.size());
        if (scriptFields && fields.contains(name))
            Walk(child, fields[name], path + "." + name, errors);
        // Set after the child has been handled, so "m_Name" itself is not walked and the child
        // after it is the first that is.
        scriptFields = scriptFields || name == "m_Name";
    }
    return errors.messages.size() == before;
}

void ScriptReferenceTargets::Walk(const TypeTree& node, const Json& value, const std::string& path,
                                  FieldErrors& errors)
{
    // Must come before the general case below: a reference has children too and would otherwise be
    // walked as a nested class, without a check.
    if (IsReferenceNode(node))
    {
        CheckReference(node, value, path, errors);
        return;
    }
    if (node.m_Children.empty() || node.m_Type == "string")
        return;
    if (node.m_IsArray)
    {
        // The last child of an array node describes the element, so the same node serves for each
        // value. A value that is not an array is passed over without an error.
        for (size_t i = 0; i < value.size() && value.is_array(); ++i)
            Walk(node.m_Children.back(), value[i], path + "[" + std::to_string(i) + "]", errors);
        return;
    }
    if (const TypeTree* array = ContainedArray(node))
    {
        Walk(*array, value, path, errors);
        return;
    }
    if (!value.is_object())
        return;
    for (const TypeTree& child : node.m_Children)
    {
        const std::string name(child.m_Name.data(), child.m_Name.size());
        if (value.contains(name))
            Walk(child, value[name], path + "." + name, errors);
    }
}

void ScriptReferenceTargets::CheckReference(const TypeTree& node, const Json& value, const std::string& path,
                                            FieldErrors& errors)
{
    const int32_t fileID = ReferencePart(value, "m_FileID"), pathID = ReferencePart(value, "m_PathID");
    if (fileID == 0 && pathID == 0)
        return;
    // The writer has checked the file ID against the external files already.
    if (fileID < 0 || size_t(fileID) > m_Externals.size())
        return;
    const TargetFile& file = File(fileID);
    if (!file.present)
    {
        errors.Add(path, "file ID " + std::to_string(fileID) + " names " + file.name +
                             ", which is not among the content's files");
        return;
    }
    const auto entry = file.entries.find(pathID);
    if (entry == file.entries.end())
    {
        errors.Add(path, "path ID " + std::to_string(pathID) + " is not in " + file.name);
        return;
    }
    const std::string className(entry->second.Find(ContentFormat::kClass).GetString());
    const std::string fieldClass = FieldClassName(node);
    // Asking for the ID also enters the pair in the table, which LoadObject needs before it can
    // call the loader.
    Object* target = ResolveInstanceID(m_Table.FileReferenceToInstanceID(fileID, pathID));
    MonoObject* wrapper = target ? GetScriptingWrapper(target) : nullptr;
    if (!wrapper)
    {
        errors.Add(path, "path ID " + std::to_string(pathID) + " of " + file.name + " is a " + className +
                             ", which a script field cannot hold");
        return;
    }
    // The wrapper's class is tested, not the class name the source gives; that one serves only for
    // the message above.
    MonoClass* klass = mono_object_get_class(wrapper);
    if (!IsOrDerivesFrom(klass, fieldClass))
        errors.Add(path, "path ID " + std::to_string(pathID) + " of " + file.name + " is a " +
                             mono_class_get_name(klass) + ", which is not a " + fieldClass +
                             " or a class derived from it");
}

Object* ScriptReferenceTargets::MakeStandIn(int32_t instanceID, FileReference reference)
{
    // The table can hold pairs that did not pass through CheckReference, so the range is tested
    // again before File is called.
    if (reference.fileID < 0 || size_t(reference.fileID) > m_Externals.size())
        return nullptr;
    const TargetFile& file = File(reference.fileID);
    const auto entry = file.entries.find(reference.pathID);
    if (entry == file.entries.end())
        return nullptr;
    const int32_t classID =
        Object::StringToClassID(std::string(entry->second.Find(ContentFormat::kClass).GetString()));
    // Managers are the tool's own while it runs: none is made for a reference.
    const ClassRecord* record = classID >= 0 ? Object::LookupClassInfo(classID) : nullptr;
    if (!record || record->isAbstract || !record->factory ||
        Object::IsDerivedFrom(classID, ClassID_GameManager))
        return nullptr;
    Object* object = Object::Produce(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return nullptr;
    // Recorded at once, so the destructor deletes the object even if its script fields cannot be
    // read below.
    m_StandIns.push_back(object);
    object->Reset();
    const SourceValue fields = entry->second.Find(ContentFormat::kFields);
    if (classID == ClassID_MonoScript)
    {
        if (ReadScriptFields(*object, fields))
            object->AwakeAfterThreadedLoad();
    }
    else if (classID == ClassID_MonoBehaviour)
    {
        // Its script is in its own file (the build requires that), at the path ID it names.
        const SourceValue script = fields.Find("m_Script");
        const SourceValue scriptFile = script.Find("m_FileID"), scriptPath = script.Find("m_PathID");
        if (scriptFile.IsInteger() && scriptFile.GetInteger() == 0 && scriptPath.IsInteger())
        {
            // The script's file ID 0 is relative to the component's file and must be translated to
            // this source's numbering: a component in file 2 whose m_Script is (0, 11) needs the
            // pair (2, 11).
            const int32_t scriptID =
                m_Table.FileReferenceToInstanceID(reference.fileID, int32_t(scriptPath.GetInteger()));
            if (ResolveInstanceID(scriptID))
                static_cast<MonoBehaviour*>(object)->SetScript(scriptID);
        }
    }
    return object;
}

// A script asset's names (class, namespace, assembly) as its source gives them, over its
// defaults, read by the asset's own transfer.
bool ScriptReferenceTargets::ReadScriptFields(Object& script, const SourceValue& fields)
{
    TypeTree tree;
    BuildTypeTreeOfObject(script, tree, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The object's present state is written out and read as JSON, so whatever the source does not
    // give keeps its default when the whole is read back.
    WriteObjectToBuffer(script, bytes, kReadWriteFromSerializedFile);
    // These messages stay local: the caller learns only that reading failed.
    FieldErrors errors;
    Json values;
    if (!ReadFieldsAsJson(tree, bytes.data(), bytes.size(), values, "", errors))
        return false;
    for (const char* name : {"m_ClassName", "m_Namespace", "m_AssemblyName"})
    {
        const SourceValue given = fields.Find(name);
        if (given.IsString() && values.contains(name))
            values[name] = std::string(given.GetString());
    }
    std::vector<uint8_t> encoded;
    if (!WriteFieldsFromJson(tree, values, FieldWriteLimits(), encoded, "", errors))
        return false;
    // Reached only when encoding succeeded, so a failure leaves the object as it was.
    bytes.assign(encoded.begin(), encoded.end());
    ReadObjectFromBuffer(script, bytes, kReadWriteFromSerializedFile);
    return true;
}
