#include "Tools/ContentTool/ContentScriptRuntime.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Tools/ContentTool/ContentFormat.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace fs = std::filesystem;

namespace
{
const char kEngineAssembly[] = "VantuEngine.dll";
const char kManagedFolderName[] = "Managed";

MonoManager* g_Manager = nullptr;

// Reads the MonoManager's m_AssemblyNames out of a source's parse events and keeps nothing
// else: a large source is neither built in memory a second time nor copied (the build parses
// it for itself), and reading stops at the end of the first manager's entry.
class AssemblyNamesReader final : public nlohmann::json_sax<Json>
{
  public:
    std::vector<std::string> names;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& value) override
    {
        const Role role = Top();
        if (role == kEntry && m_Key == kClassKey)
            m_IsManager = value == "MonoManager";
        else if (role == kNames)
            m_EntryNames.push_back(value);
        return true;
    }
    bool key(string_t& value) override
    {
        m_Key = value == ContentFormat::kObjects  ? kObjectsKey
                : value == ContentFormat::kClass  ? kClassKey
                : value == ContentFormat::kFields ? kFieldsKey
                : value == "m_AssemblyNames"      ? kNamesKey
                                                  : kOtherKey;
        return true;
    }
    bool start_object(std::size_t) override
    {
        const Role parent = Top();
        m_Roles.push_back(m_Roles.empty()                           ? kRoot
                          : parent == kObjects                      ? kEntry
                          : parent == kEntry && m_Key == kFieldsKey ? kFields
                                                                    : kOther);
        return true;
    }
    bool end_object() override
    {
        if (Top() == kEntry)
        {
            if (m_IsManager)
            {
                names = std::move(m_EntryNames);
                return false;
            }
            m_EntryNames.clear();
        }
        return Leave();
    }
    bool start_array(std::size_t) override
    {
        const Role parent = Top();
        m_Roles.push_back(parent == kRoot && m_Key == kObjectsKey   ? kObjects
                          : parent == kFields && m_Key == kNamesKey ? kNames
                                                                    : kOther);
        return true;
    }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        names.clear();
        return false;
    }

  private:
    // What a container is to the reader: the file's object, its "objects" array, an entry of
    // it, the entry's fields, a list of names among them, or anything else.
    enum Role : uint8_t
    {
        kRoot,
        kObjects,
        kEntry,
        kFields,
        kNames,
        kOther
    };
    enum Key : uint8_t
    {
        kObjectsKey,
        kClassKey,
        kFieldsKey,
        kNamesKey,
        kOtherKey
    };

    Role Top() const { return m_Roles.empty() ? kOther : m_Roles.back(); }
    bool Leave()
    {
        if (m_Roles.back() == kEntry)
            m_IsManager = false;
        m_Roles.pop_back();
        m_Key = kOtherKey;
        return true;
    }

    std::vector<Role> m_Roles;
    Key m_Key = kOtherKey;
    bool m_IsManager = false;
    std::vector<std::string> m_EntryNames;
};

// The MonoManager's m_AssemblyNames in a source; empty when it has none.
std::vector<std::string> AssemblyNamesInSource(const fs::path& path)
{
    // Read as it is parsed: the manager's entry usually comes early in a large source, and
    // parsing stops there, so the rest of the file is never read.
    // Only a regular file is read (opened without blocking: a FIFO would hold the build).
    FILE* stream = OpenRegularFileStream(MakeAbsolutePath(path.string()));
    if (!stream)
        return {};
    AssemblyNamesReader reader;
    Json::sax_parse(stream, &reader);
    fclose(stream);
    return reader.names;
}

std::vector<std::string> AssembliesOfFolder(const std::string& managedFolder)
{
    std::vector<std::string> others;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(managedFolder, error))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".dll" && name != kEngineAssembly)
            others.push_back(name);
    }
    std::sort(others.begin(), others.end());
    std::vector<std::string> names = {kEngineAssembly, ""};
    names.insert(names.end(), others.begin(), others.end());
    return names;
}
} // namespace

std::vector<std::string> ChooseContentAssemblies(const std::vector<std::string>& named,
                                                 const std::string& source, const std::string& managedFolder)
{
    std::error_code error;
    const fs::path mainData =
        fs::is_directory(source, error) ? fs::path(source) / "mainData.json" : fs::path(source);
    std::vector<std::string> names = AssemblyNamesInSource(mainData);
    if (names.empty())
        names = AssembliesOfFolder(managedFolder);
    // Named assemblies come on top of those, each once.
    for (const std::string& name : named)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

std::string FindManagedFolderBeside(const std::string& file)
{
    std::error_code error;
    const fs::path folder = fs::path(file).parent_path() / kManagedFolderName;
    return fs::is_regular_file(folder / kEngineAssembly, error) ? folder.string() : std::string();
}

bool StartContentScriptRuntime(const std::string& managedFolder, const std::vector<std::string>& assemblies,
                               std::vector<std::string>& errors)
{
    std::error_code error;
    const fs::path folder = fs::absolute(managedFolder, error).lexically_normal();
    const fs::path named = folder.filename().empty() ? folder.parent_path() : folder;
    if (error || named.filename() != kManagedFolderName || !fs::is_directory(named))
    {
        errors.push_back(managedFolder + ": not a folder named \"Managed\"");
        return false;
    }
    // The tool edits content and plays none of it: scripts are bound, never run.
    SetSimulationRunning(false);
    // The manager finds its assemblies as "Managed/<name>" relative to the data folder.
    SetCurrentDirectory(named.parent_path().string());
    if (!InitializeMonoRuntime({named.string()}, named.string()))
    {
        errors.push_back("the scripting runtime did not start");
        return false;
    }
    g_Manager =
        static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemMono, kCreateObjectDefault));
    if (!g_Manager)
    {
        errors.push_back("the MonoManager class is not registered");
        return false;
    }
    g_Manager->SetAssemblyNames(assemblies);
    const int result = g_Manager->ReloadAssembly();
    if (result == MonoManager::kReloadEngineAssemblyFailed)
    {
        errors.push_back(managedFolder + ": the engine assembly " + kEngineAssembly + " did not load");
        return false;
    }
    // The player leaves a named assembly that is not there out; the tool cannot, because the
    // fields of the scripts it builds are known only from their loaded classes.
    std::string failed;
    const std::vector<std::string>& names = g_Manager->GetAssemblyNames();
    for (size_t i = 2; i < names.size(); ++i)
        if (!names[i].empty() && !g_Manager->GetAssemblyImage(int(i)))
            failed += (failed.empty() ? "" : ", ") + names[i];
    if (result != MonoManager::kReloadSucceeded || !failed.empty())
    {
        errors.push_back(managedFolder + ": the script assembly " + (failed.empty() ? "?" : failed) +
                         " did not load");
        return false;
    }
    return true;
}

void StopContentScriptRuntime()
{
    if (g_Manager)
        Object::Delete(g_Manager);
    g_Manager = nullptr;
    if (IsMonoRuntimeInitialized())
        CleanupMonoRuntime();
    SetCurrentDirectory("");
}
