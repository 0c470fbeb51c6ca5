#include "Tools/ContentTool/ContentScriptRuntime.h"

#include <algorithm>
#include <filesystem>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/WholeFile.h"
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

// The MonoManager's m_AssemblyNames in a source; empty when it has none.
std::vector<std::string> AssemblyNamesInSource(const fs::path& path)
{
    std::string text;
    if (!ReadWholeFile(text, path.string()) || FindJsonNestingBeyond(text, kMaxJsonNesting) != 0)
        return {};
    // Only the one list is wanted: every other member is dropped while parsing, so a large
    // source is not built in memory a second time (the build parses it for itself).
    const Json::parser_callback_t keepAssemblyNames = [](int depth, Json::parse_event_t event, Json& parsed)
    {
        if (event != Json::parse_event_t::key)
            return true;
        const std::string& key = parsed.get_ref<const std::string&>();
        switch (depth)
        {
        case 1:
            return key == ContentFormat::kObjects;
        case 3:
            return key == ContentFormat::kClass || key == ContentFormat::kFields;
        case 4:
            return key == "m_AssemblyNames";
        default:
            return true;
        }
    };
    const Json source = Json::parse(text, keepAssemblyNames, false);
    const auto objects = source.is_object() ? source.find(ContentFormat::kObjects) : source.end();
    if (objects == source.end() || !objects->is_array())
        return {};
    std::vector<std::string> names;
    for (const Json& object : *objects)
    {
        if (!object.is_object() || object.value(ContentFormat::kClass, Json()) != "MonoManager")
            continue;
        const Json fields = object.value(ContentFormat::kFields, Json::object());
        const Json list = fields.is_object() ? fields.value("m_AssemblyNames", Json::array()) : Json::array();
        for (const Json& name : list)
            if (name.is_string())
                names.push_back(name.get<std::string>());
        break;
    }
    return names;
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
    if (!named.empty())
    {
        std::vector<std::string> names = {kEngineAssembly, ""};
        names.insert(names.end(), named.begin(), named.end());
        return names;
    }
    std::error_code error;
    const fs::path mainData =
        fs::is_directory(source, error) ? fs::path(source) / "mainData.json" : fs::path(source);
    std::vector<std::string> names = AssemblyNamesInSource(mainData);
    return names.empty() ? AssembliesOfFolder(managedFolder) : names;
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
    if (result != MonoManager::kReloadSucceeded)
        errors.push_back(managedFolder + ": a script assembly did not load");
    return result == MonoManager::kReloadSucceeded;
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
